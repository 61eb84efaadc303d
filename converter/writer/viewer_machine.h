// The machine whose Viewer the Converter puts at the start of the files it
// writes: the machine it runs on, unless another is chosen (the command
// line's --arch). The choice holds for every file written afterwards.
#pragma once
#include "viewer/viewer_image.h"

// The image that the next self-listing file starts with.
const ViewerImage& WrittenViewerImage();

// Chooses the machine by the name the command line gives it ("x86-64",
// "aarch64"). False, and the choice stays, when this Converter does not carry
// that machine's Viewer (its build lacked the cross compiler, or the name is
// no machine's).
bool ChooseViewerMachine(const char* name);
