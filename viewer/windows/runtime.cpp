// The stack probe that the compiler calls on Windows before a function
// takes a frame of more than a page (rax bytes): Windows commits the stack a
// page at a time as its guard page is touched, so every page down to the
// frame's end is touched in order. Keeps every register; the block copies
// and fills are the x86-64 ones (viewer/x86_64/runtime.cpp).
__asm__(R"(
    .intel_syntax noprefix
    .globl ___chkstk_ms
___chkstk_ms:
    push rcx
    push rax
    lea rcx, [rsp+24]               # the caller's stack pointer
1:  cmp rax, 0x1000
    jb 2f
    sub rcx, 0x1000
    or qword ptr [rcx], 0
    sub rax, 0x1000
    jmp 1b
2:  sub rcx, rax
    or qword ptr [rcx], 0
    pop rax
    pop rcx
    ret
    .att_syntax prefix
)");
