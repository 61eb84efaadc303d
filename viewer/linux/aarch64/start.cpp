// The first instruction of the Viewer program once the unpacker has expanded
// it: hands the kernel's stack to ViewerStart (viewer_entry.cpp). The stack
// pointer is 16-byte aligned at entry, as every function expects it.
__asm__(
    ".globl _start\n"
    "_start:\n"
    "\tmov x0, sp\n"
    "\tbl ViewerStart\n");
