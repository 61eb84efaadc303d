// The Viewer image's entry point. The kernel starts the program with the
// argument count on the stack, followed by the argument pointers, a null, the
// environment pointers and another null; there is no C library to take them.
#include "platform/exit_path.h"
#include "platform/process.h"
#include "viewer_start.h"

extern "C" [[noreturn, gnu::used]] void ViewerStart(long* stack) {
    int argc = (int)stack[0];
    char** argv = (char**)(stack + 1);
    ProcessStart(argc, argv, argv + argc + 1);
    ExitProgram(ViewerMain(argc, argv));
}

// The stack pointer is 16-byte aligned at entry; the call leaves it as every
// function expects it.
__asm__(
    ".globl _start\n"
    "_start:\n"
    "\txor %ebp, %ebp\n"
    "\tmov %rsp, %rdi\n"
    "\tcall ViewerStart\n");
