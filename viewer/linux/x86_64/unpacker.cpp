// The first code of the Viewer image: expands the packed program into its
// place, which the kernel has mapped as zeroed memory, and jumps to the
// program's entry with the stack as the kernel handed it over, so that the
// program finds its arguments and environment there. The unpacker's only
// data is the filter's table of opcodes; the packed stream follows it, and
// the values of a stream header (image_packing.h) are constants of its
// instructions, which the image tool writes in (viewer/x86_64/decoder.h).
//
// Before anything else it proves the image (image_packing.h): a file cut
// short or with a changed byte writes one line to standard error and ends
// with 1, without a byte to the terminal. Then it decodes the format of
// image_packing.h with the x86-64 decoder (viewer/x86_64/decoder.s).
#include "platform/linux/syscalls.h"
#include "viewer/x86_64/decoder.h"

static_assert(sys::nr::RtSigprocmask == 14 && sys::nr::Write == 1 && sys::nr::Exit == 60 && sys::nr::Open == 2 &&
                  sys::nr::Lseek == 8 && sys::nr::Close == 3 && sys::kSEEK_DATA == 3 &&
                  sizeof packing::CorruptMessage == 19,
              "the system calls and the message that the instructions below spell out");

extern "C" __attribute__((used)) const packing::OpcodeBits UnpackOperands = packing::RelativeOperandOpcodes;

// The file must hold the whole image: a look for data at the image's last
// byte finds none (ENXIO) in a file that ends before it. The file is opened
// as /proc/self/exe, which qemu-user answers itself, with no /proc needed.
// Where it cannot be opened (no /proc, or a file that may be run but not
// read), the image's last 8 bytes are handed to the kernel instead, as a
// signal mask with a "how" (the end's address) that changes nothing: EFAULT
// when the file ends before them. (qemu-user would fail itself on that copy
// of a page past the file's end, but it never gets there.)
// Where a register is 0 without being set, Linux's exec has cleared it, as
// it clears every register but the stack pointer, and the system calls before
// (which change rax, rcx and r11 alone) have left it so.
__asm__(R"(
    .intel_syntax noprefix
    .globl _start
    .set UnpackImage, _start - 128  # the ELF header, 128 bytes of headers before the code
_start:
    mov ebp, 0x7FFFFFFF             # the image's end, where the model begins
    .globl UnpackModelField
    .set UnpackModelField, . - 4
    mov edi, offset UnpackSelf      # flags (esi) 0
    push 2
    pop rax
    syscall                         # open
    test eax, eax
    js UnpackProbe
    xchg edi, eax                   # the file
    mov esi, ebp
    sub esi, offset UnpackImage+1   # the image's last byte in the file
    push 3
    pop rdx
    push 8
    pop rax
    syscall                         # lseek to data from there
    xchg ebx, eax
    push 3
    pop rax
    syscall                         # closed: eax 0
    cdq                             # the sum below starts from 0
    test ebx, ebx
    js UnpackCorrupt
    jmp UnpackProve
UnpackProbe:
    lea esi, [rbp-8]
    mov edi, ebp                    # no old mask (edx 0)
    push 8
    pop r10
    push 14
    pop rax
    syscall
    cmp al, -14
    je UnpackCorrupt
UnpackProve:
    mov edi, ebp
    mov esi, offset UnpackImage
1:  lodsd                           # the image's words fold to 0
    rol edx, 1
    add edx, eax
    cmp esi, edi
    jb 1b
    test edx, edx
    jz UnpackStart
UnpackCorrupt:
    push 2
    pop rdi
    mov esi, offset UnpackMessage
    push 18
    pop rdx
    push 1
    pop rax
    syscall
    dec edi
    push 60
    pop rax
    syscall
UnpackMessage:
    .ascii "Datei besch\303\244digt\n"
UnpackSelf:
    .asciz "/proc/self/exe"
    .include "viewer/x86_64/decoder.s"
    .att_syntax prefix
)");
