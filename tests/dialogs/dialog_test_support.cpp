/*
 * Starts the toolkit for a test program on one static 512 KiB arena.
 */
#include "tests/dialogs/dialog_test_support.h"

#include "toolkit/toolkit_startup.h"

namespace dialog_test {

namespace {
alignas(16) uint8_t Arena[512 * 1024];
}  // namespace

void StartProgram() {
    ToolkitStart(Arena, sizeof Arena);
}

}  // namespace dialog_test
