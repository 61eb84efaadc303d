// The first code of the Viewer image: expands the packed program into its
// place, which the kernel has mapped as zeroed memory, and jumps to the
// program's entry with the stack as the kernel handed it over, so that the
// program finds its arguments and environment there. The unpacker's only
// data is the filter's table of opcodes; the stream header and the packed
// stream follow it.
//
// Before anything else it proves the image (image_packing.h): a file cut
// short or with a changed byte writes one line to standard error and ends
// with 1, without a byte to the terminal. Then it decodes the format of
// image_packing.h with the x86-64 decoder (viewer/x86_64/decoder.s).
#include "platform/linux/syscalls.h"
#include "viewer/x86_64/decoder.h"

static_assert(sys::nr::RtSigprocmask == 14 && sys::nr::Write == 1 && sys::nr::Exit == 60 &&
                  sizeof packing::CorruptMessage == 19,
              "the system calls and the message that the instructions below spell out");

extern "C" __attribute__((used)) const packing::OpcodeBits UnpackOperands = packing::RelativeOperandOpcodes;

__asm__(R"(
    .intel_syntax noprefix
    .globl _start
    .set UnpackImage, _start - 128  # the ELF header, 128 bytes of headers before the code
_start:
    mov esi, offset _end+12
    lodsd                           # the image's end, where the model begins
    xchg edi, eax
    lea esi, [rdi-8]                # its last 8 bytes, copied by the kernel as a
    xor edx, edx                    # signal mask with a "how" (the end's address)
    push 8                          # that changes nothing: EFAULT when the file
    pop r10                         # ends before them
    push 14
    pop rax
    syscall
    cmp al, -14
    je UnpackCorrupt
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
    .include "viewer/x86_64/decoder.s"
    .att_syntax prefix
)");
