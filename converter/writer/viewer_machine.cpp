/*
 * Looks a machine name up by exact, case-sensitive comparison among the carried images and
 * remembers the hit as a pointer, without copying the image.
 */
#include "converter/writer/viewer_machine.h"

#include <string.h>

namespace {

const ViewerImage* chosen = nullptr;  // nullptr: the first image, the host's

}  // namespace

const ViewerImage& WrittenViewerImage() { return chosen ? *chosen : *ViewerImages[0]; }

bool ChooseViewerMachine(const char* name) {
    for (unsigned i = 0; i < ViewerImageCount; ++i)
        if (strcmp(ViewerImages[i]->machine, name) == 0) {
            chosen = ViewerImages[i];
            return true;
        }
    return false;
}
