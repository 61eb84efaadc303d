// The raised segment limits of real mode with 32-bit offsets (real_mode.h).
//
// The 386 keeps a segment register's limit from the last time protected
// mode loaded it: real mode loads only the base. RaiseSegmentLimits
// switches to protected mode for a few instructions, loads DS, ES, FS and GS
// with a data descriptor of limit 4 GiB, switches back and gives each
// register its real-mode value again (the code segment keeps what it had
// throughout). Other software may lower the limits again behind the
// program's back: an XMS driver or a disk cache that moves memory through
// protected mode (HIMEM.SYS, SMARTDRV) may leave them at 64 KiB. An offset
// beyond the limit then raises the general protection fault, which in real
// mode comes through interrupt vector 0Dh, the vector of IRQ 5 too: the
// handler raises the limits again and lets the instruction run once more,
// unless the interrupt controller has IRQ 5 in service, which goes on to
// the handler that was there before.
#include "platform/dos/real_mode.h"

extern "C" void SegmentLimitFault();
extern "C" uint32_t SegmentLimitPrevious;  // the vector's handler before, a far pointer

__asm__(R"(
    .text
    .globl RaiseSegmentLimits
RaiseSegmentLimits:
    pushfl
    pushl %eax
    pushl %ebx
    mov %ds, %bx                    # the real-mode values, for after the switch
    pushl %ebx
    mov %es, %bx
    pushl %ebx
    mov %fs, %bx
    pushl %ebx
    mov %gs, %bx
    pushl %ebx
    xor %eax, %eax                  # the descriptor table's linear address
    mov %cs, %ax
    shl $4, %eax
    addl $LimitDescriptors, %eax
    movl %eax, %cs:LimitTableBase
    cli
    lgdtl %cs:LimitTableLimit
    mov %cr0, %eax
    or $1, %al
    mov %eax, %cr0
    jmp 1f                          # the switch takes effect after a jump
1:  mov $8, %bx
    mov %bx, %ds
    mov %bx, %es
    mov %bx, %fs
    mov %bx, %gs
    and $0xFE, %al
    mov %eax, %cr0
    jmp 2f
2:  popl %ebx
    mov %bx, %gs
    popl %ebx
    mov %bx, %fs
    popl %ebx
    mov %bx, %es
    popl %ebx
    mov %bx, %ds
    popl %ebx
    popl %eax
    popfl
    retl

    .globl SegmentLimitFault
SegmentLimitFault:
    push %ax
    mov $0x0B, %al                  # OCW3: read the in-service register
    out %al, $0x20
    in $0x20, %al
    mov %al, %ah
    mov $0x0A, %al                  # and the request register again, as the BIOS reads it
    out %al, $0x20
    test $0x20, %ah
    pop %ax
    jnz 1f
    calll RaiseSegmentLimits
    iretw
1:  ljmpw *%cs:SegmentLimitPrevious

    .section .data.limits, "aw"
    .p2align 3
LimitDescriptors:                   # the null descriptor, then data: base 0, limit 4 GiB, writable
    .quad 0
    .quad 0x00CF92000000FFFF
LimitTableLimit:
    .word 15
LimitTableBase:
    .long 0
    .globl SegmentLimitPrevious
SegmentLimitPrevious:
    .long 0
    .text
)");

void CatchSegmentLimitFaults() {
    uint16_t offset, segment;
    __asm__ volatile("pushl %%es\n\tint $0x21\n\tmov %%es, %1\n\tpopl %%es"
                     : "=b"(offset), "=r"(segment)
                     : "a"(0x350D)
                     : "cc");
    SegmentLimitPrevious = (uint32_t)segment << 16 | offset;
    __asm__ volatile("int $0x21" : : "a"(0x250D), "d"((uint16_t)(uintptr_t)SegmentLimitFault) : "cc");
}

void ReleaseSegmentLimitFaults() {
    uint32_t previous = SegmentLimitPrevious;
    if (!previous) return;
    __asm__ volatile("pushl %%ds\n\tmov %1, %%ds\n\tint $0x21\n\tpopl %%ds"
                     :
                     : "a"(0x250D), "r"((uint16_t)(previous >> 16)), "d"((uint16_t)previous)
                     : "cc");
}
