// The first instruction of the DOS Viewer once the unpacker has expanded it
// behind the program segment prefix, as DOS loads a .COM program: CS, DS and
// ES hold the prefix's segment and the program starts at offset 100h.
//
// The Viewer's data (about 190 KB) do not fit one segment of 64 KiB, so the
// start code raises the limits of DS, ES, FS and GS to 4 GiB ("unreal" mode,
// platform/dos/real_mode.cpp): the code compiled for the 386's 16-bit mode
// (g++ -m16) then reaches all memory with 32-bit offsets. A processor
// already in protected mode runs DOS in virtual 8086 mode under a memory
// manager (EMM386, JEMM, QEMM, a DOS window of Windows), which does not let
// a program switch modes: the Viewer then says what it needs and ends
// with 1.
//
// Then the stack goes to the top of the program's first 64 KiB (the 16-bit
// stack segment counts SP alone), the uninitialised data is zeroed, and the
// command tail becomes the arguments that ViewerStart (viewer_entry.cpp)
// takes: a count, the argument pointers, a null and an empty environment.
#include <stdint.h>

#include "platform/dos/real_mode.h"

// Set by the start code below, which the compiler does not see using it.
[[gnu::used]] uint32_t ProgramBase;

extern "C" [[noreturn]] void ViewerStart(long* stack);

namespace {

// Count, program name, at most 64 words of a tail of 127 characters, the
// null behind them and the environment's null.
long Arguments[1 + 1 + 64 + 1 + 1];

}  // namespace

// The command tail, split at blanks and tabs into NUL-terminated words in
// place; its length byte counts the characters, the CR behind them is not
// looked at.
extern "C" [[noreturn, gnu::used]] void DosStart() {
    char* tail = (char*)(PspTailLength + 1);
    unsigned length = *(uint8_t*)PspTailLength;
    long count = 1;
    Arguments[1] = (long)(tail + length);  // an empty name: no program name
    bool inWord = false;
    for (unsigned i = 0; i < length; ++i) {
        bool blank = tail[i] == ' ' || tail[i] == '\t';
        if (blank) tail[i] = 0;
        if (!blank && !inWord) Arguments[++count] = (long)(tail + i);
        inWord = !blank;
    }
    tail[length] = 0;
    Arguments[0] = count;
    ViewerStart(Arguments);
}

__asm__(R"(
    .section .text.start, "ax"
    .globl _start
_start:
    cli
    mov %cs, %ax
    mov %ax, %ds
    mov %ax, %es
    mov %ax, %ss
    movl $__stack_top, %esp
    sti
    cld
    smsw %ax
    test $1, %al
    jnz StartInV86Mode
    xor %ax, %ax
    mov %ax, %fs
    mov %ax, %gs
    calll RaiseSegmentLimits
    mov %cs, %ax
    movzwl %ax, %ebx                # the program's segment, for its base
    movl $__bss_start, %edi         # in whole words (both ends lie on 16 bytes):
    movl $_end, %ecx                # under DOSBox's default speed a byte at a time
    subl %edi, %ecx                 # took 60 ms
    shr $2, %ecx
    xor %eax, %eax
    addr32 rep stosl
    shl $4, %ebx
    movl %ebx, ProgramBase
    calll DosStart

StartInV86Mode:
    mov $0x4000, %ax
    mov $2, %bx
    mov $StartV86Message, %dx
    mov $StartV86MessageEnd - StartV86Message, %cx
    int $0x21
    mov $0x4C01, %ax
    int $0x21
    .section .rodata.start, "a"
StartV86Message:
    .ascii "Brevikon braucht den Real Mode des 386: bitte ohne EMM386, JEMM oder Windows starten.\r\n"
StartV86MessageEnd:
    .text
)");
