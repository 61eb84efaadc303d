// The Viewer image's entry point, called by the machine's start code (_start)
// with the stack as the kernel handed it over: the argument count, followed
// by the argument pointers, a null, the environment pointers and another
// null; there is no C library to take them.
#include "platform/core/exit_path.h"
#include "platform/core/process.h"
#include "viewer/viewer_start.h"

extern "C" [[noreturn, gnu::used]] void ViewerStart(long* stack) {
    int argc = (int)stack[0];
    char** argv = (char**)(stack + 1);
    ProcessStart(argc, argv, argv + argc + 1);
    ExitProgram(ViewerMain(argc, argv));
}
