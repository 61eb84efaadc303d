// The first code of the Viewer image: expands the packed program into its
// place, which the kernel has mapped as zeroed memory, and jumps to the
// program's entry with the stack as the kernel handed it over, so that the
// program finds its arguments and environment there. The unpacker's only
// data is the filter's table of opcodes; the stream header and the packed
// stream follow it.
//
// Before anything else it proves the image (image_packing.h): a file cut
// short or with a changed byte writes one line to standard error and ends
// with 1, without a byte to the terminal.
//
// It decodes the format of image_packing.h (packing::Decoder is the same
// decoder written out in C++). All addresses lie below 4 GiB. Registers:
//   esi  next stream byte       edi  next output byte
//   ebp  range                  ebx  code
//   r10  the model              r8d  offset of the last match
//   r9d  1 after a match, 0 after a literal
//   ecx  probability index      edx  number or symbol being built
//   r11d the filter's scan      r14d the last field it found
//   r15d 4 when that field is an operand's, 0 when a branch target
// The stack holds the program's entry and the end of the output.
#include <stddef.h>

#include "platform/linux/syscalls.h"
#include "viewer/image_packing.h"

// The constants that the instructions below spell out.
static_assert(packing::IsMatch == 0 && packing::IsRepeat == 8 && packing::Offsets == 9 && packing::Lengths == 57 &&
              packing::Literals == 256 && packing::LiteralContext(packing::Machine::X86_64, 0, 255) + 256 == 2304 &&
              packing::LiteralContext(packing::Machine::X86_64, 0, 0, 8) + 256 == 4352 && packing::ProbabilityBits == 11 &&
              packing::ProbabilityOne / 2 == 1024 && packing::AdaptShift == 4 && packing::TopValue == 0x1000000);
static_assert(offsetof(packing::StreamHeader, entry) == 0 && offsetof(packing::StreamHeader, output) == 4 &&
              offsetof(packing::StreamHeader, size) == 8 && offsetof(packing::StreamHeader, model) == 12 && sizeof packing::CorruptMessage == 19 && sizeof(packing::StreamHeader) == 16);

static_assert(sys::nr::RtSigprocmask == 14 && sys::nr::Write == 1 && sys::nr::Exit == 60 && sys::nr::Open == 2 &&
              sys::nr::Lseek == 8 && sys::nr::Close == 3 && sys::kSEEK_DATA == 3,
              "the system calls that the instructions below spell out");

// The opcodes of the operands relative to the next instruction, as the
// bit string that the filter's bit test reads.
extern "C" __attribute__((used)) const packing::OpcodeBits UnpackOperands = packing::RelativeOperandOpcodes;

// The file must hold the whole image: a look for data at the image's last
// byte finds none (ENXIO) in a file that ends before it. The file is opened
// as /proc/self/exe, which qemu-user answers itself, with no /proc needed.
// Where it cannot be opened (no /proc, or a file that may be run but not
// read), the image's last 8 bytes are handed to the kernel instead, as a
// signal mask with a "how" (the end's address) that changes nothing: EFAULT
// when the file ends before them. (qemu-user would fail itself on that copy
// of a page past the file's end, but it never gets there.)
__asm__(R"(
    .intel_syntax noprefix
    .globl _start
    .set UnpackImage, _start - 128  # the ELF header, 128 bytes of headers before the code
_start:
    mov esi, offset _end+12
    lodsd                           # the image's end, where the model begins
    xchg ebp, eax
    mov edi, offset UnpackSelf
    xor esi, esi
    push 2
    pop rax
    syscall
    test eax, eax
    js UnpackProbe
    xchg edi, eax                   # the file
    mov esi, ebp
    sub esi, offset UnpackImage+1   # the image's last byte
    push 3
    pop rdx
    push 8
    pop rax
    syscall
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
    mov edi, ebp
    xor edx, edx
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
UnpackStart:
    mov esi, offset _end
    lodsd                           # the program's entry, for the final ret
    push rax
    lodsd
    xchg edi, eax                   # output
    lodsd
    add eax, edi
    push rax                        # end of the output
    lodsd
    mov r10d, eax                   # model: every probability one half
    push rdi
    xchg edi, eax
    mov ecx, 4352
    mov eax, 1024
    rep stosw
    pop rdi
    or ebp, -1
    lodsd
    bswap eax
    xchg ebx, eax
    xor r9d, r9d
    mov r11d, edi                   # the filter's scan from the first byte
    xor r14d, r14d
UnpackNext:
    cmp edi, [rsp]
    jae UnpackCalls
    mov ecx, r9d                    # "match?" after a literal or after a match
    call UnpackBit
    jc UnpackMatch
    call UnpackFind                 # literal: a byte of a field has the tree of its place,
    lea ecx, [rdi+9]                # an operand's displacement 4 on
    sub ecx, r14d
    cmp ecx, 13
    jae 1f
    add ecx, r15d
    jmp 2f
1:  movzx ecx, byte ptr [rdi-1]     # any other the tree of the previous byte's top bits
    shr ecx, 5
    inc ecx
2:  mov ch, cl
    mov cl, 1
UnpackLiteral:
    call UnpackBit
    adc cl, cl                      # the eighth bit carries out the leading 1
    jnc UnpackLiteral
    xchg eax, ecx
    stosb
    xor r9d, r9d
    jmp UnpackNext
UnpackMatch:
    test r9d, r9d
    jnz UnpackOffset
    mov cl, 8                       # "same offset as the last match?"
    call UnpackBit
    jc UnpackLength
UnpackOffset:
    mov cl, 9
    call UnpackNumber
    mov r8d, edx
UnpackLength:
    mov cl, 57
    call UnpackNumber
    lea ecx, [rdx+1]
    push rsi
    mov esi, edi
    sub esi, r8d
    rep movsb
    pop rsi
    mov r9b, 1
    jmp UnpackNext
UnpackCalls:                        # branch targets and operands back to relative ones:
    mov r11d, [_end+4]              # the scan again from the first byte, all bytes known
    call UnpackFind
    pop rax
    ret

# The filter's scan (FieldScan) from r11d on, as far as the bytes before edi
# tell: r14d the last field found, r15d its kind (set anew at every opcode
# looked at, which the scan reaches only past the field's end). With all
# bytes known (edi at the end of the output) it turns each field found back
# to relative. Uses eax and edx.
9:  ret
UnpackFind:
    cmp r11d, edi
    jae 9b
    lea eax, [r11+6]
    cmp eax, [rsp+8]
    ja 9b
    movzx eax, byte ptr [r11]
    xor r15d, r15d
    mov dl, al                      # call, jmp: E8h, E9h, the target after the opcode
    and dl, 0xFE
    cmp dl, 0xE8
    je 3f
    xor dl, 0xB8                    # mov of a constant into a register (B8h to BFh):
    and dl, 0xF8                    # a field left as it is
    je 6f
    lea edx, [r11+1]                # any other needs the byte after the opcode
    cmp edx, edi
    jae 9b
    mov dl, [rdx]
    cmp al, 0x0F                    # jcc: 0Fh 80h to 8Fh, the target after both
    jne 1f
    and dl, 0xF0
    cmp dl, 0x80
    jmp 5f
1:  bt [rip + UnpackOperands], eax  # an operand relative to the next instruction:
    jnc 4f                          # the opcode, ModRM 00 xxx 101, the displacement
    mov r15b, 4
    and dl, 0xC7
    cmp dl, 5
5:  jne 4f
    inc r11d
3:  inc r11d
    mov r14d, r11d
    add r11d, 4
    cmp edi, [rsp+8]
    jb UnpackFind
    mov eax, r11d
    sub eax, [_end+4]
    sub [r14], eax
    jmp UnpackFind
6:  inc r11d
    mov r14d, r11d
    add r11d, 4
    jmp UnpackFind
4:  inc r11d
    jmp UnpackFind

# An interleaved gamma code from index ecx on, into edx.
UnpackNumber:
    push 1
    pop rdx
1:  call UnpackBit
    jnc 2f
    inc ecx
    call UnpackBit
    adc edx, edx
    inc ecx
    jmp 1b
2:  ret

# One decision with the probability at index ecx; the bit comes back in the
# carry flag. Keeps ecx and edx.
UnpackBit:
    push rdx
    cmp ebp, 0x1000000
    jae 1f
    shl ebp, 8
    shl ebx, 8
    lodsb
    mov bl, al
1:  movzx eax, word ptr [r10+rcx*2]
    mov edx, ebp
    shr edx, 11
    imul edx, eax
    cmp ebx, edx
    jae 2f
    mov ebp, edx                    # 0: range := bound, p += (2048 - p) >> 4
    mov edx, 2048
    sub edx, eax
    shr edx, 4
    add eax, edx
    jmp 3f
2:  sub ebx, edx                    # 1: below the bound taken away, p -= p >> 4
    sub ebp, edx
    mov edx, eax
    shr edx, 4
    sub eax, edx
    stc
3:  mov [r10+rcx*2], ax
    pop rdx
    ret

    .att_syntax prefix
)");
