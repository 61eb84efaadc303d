#include "dialogs/dialogs_startup.h"

#include "faults/memory_check.h"
#include "toolkit/console.h"
#include "toolkit/window_stack.h"

namespace {
// The free heap the dialogs need for their work.
constexpr uint32_t DialogsMemoryNeed = 21234;
}  // namespace

void DialogsStart() {
    CheckMemory(DialogsMemoryNeed, "DozodAzade"_cp);
    BreakHandling = false;
    ResetWindows();
}
