// The first instruction of the Viewer program once the unpacker has expanded
// it: hands the kernel's stack to ViewerStart (viewer_entry.cpp).
// The stack pointer is 16-byte aligned at entry; the call leaves it as every
// function expects it.
__asm__(
    ".globl _start\n"
    "_start:\n"
    "\txor %ebp, %ebp\n"
    "\tmov %rsp, %rdi\n"
    "\tcall ViewerStart\n");
