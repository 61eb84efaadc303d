// The first code of the DOS Viewer image, the entry of its load module: DOS
// has loaded the module (this unpacker, the stream header, a balance word
// and the packed stream) behind the program segment prefix, where the
// expanded program belongs, so the unpacker first copies the module behind
// the program's place, goes on in the copy, expands the program to offset
// 100h of the prefix's segment as DOS would load a .COM program, and jumps
// to its entry with DS and ES holding that segment.
//
// Before anything that an older processor could not run it makes sure that
// it runs on a 386 or later: the 8086 keeps bits 12 to 15 of FLAGS set, the
// 286 in real mode keeps bits 12 to 14 clear. Then it proves the load module
// (image_packing.h): a file cut short (DOS loads what there is) or with a
// changed byte writes one line to standard error and ends with 1.
//
// It decodes the format of image_packing.h for the 386 in real mode
// (packing::Decoder is the same decoder written out in C++), in 16-bit code
// with the 386's 32-bit registers:
//   ds:si  next stream byte      es:di  next output byte
//   ebp    range                 ebx    code
//   gs:0   the model             ecx    probability index
//   edx    number or symbol being built
//   fs     the prefix's segment, where the program goes
// and behind the model, in the segment of GS, the offset of the last match,
// whether the last item was a match, and the end of the output.
#include <stddef.h>

#include "viewer/image_packing.h"

// The constants that the instructions below spell out.
static_assert(packing::IsMatch == 0 && packing::IsRepeat == 8 && packing::Offsets == 9 && packing::Lengths == 57 &&
              packing::Literals == 256 && packing::LiteralContext(packing::Machine::Real386, 0, 0xE0) + 256 == 2304 &&
              packing::LiteralContext(packing::Machine::Real386, 0, 0x66) == 9 * 256 &&
              packing::LiteralContext(packing::Machine::Real386, 0, 0x67) == 10 * 256 &&
              packing::ProbabilityBits == 11 && packing::ProbabilityOne / 2 == 1024 && packing::AdaptShift == 4 &&
              packing::TopValue == 0x1000000 &&
              packing::ModelWords(packing::Machine::Real386) == 2816 &&
              packing::LiteralContext(packing::Machine::Real386, 0, 0x67) + 256 == 2816);
static_assert(offsetof(packing::StreamHeader, entry) == 0 && offsetof(packing::StreamHeader, output) == 4 &&
              offsetof(packing::StreamHeader, size) == 8 && offsetof(packing::StreamHeader, model) == 12 &&
              sizeof(packing::StreamHeader) == 16 && sizeof packing::CorruptMessageCp437 == 19);

__asm__(R"(
    .code16
    .intel_syntax noprefix
    .set ModelBytes, 2 * 2816
    .set LastOffset, ModelBytes     # behind the model, in its segment
    .set AfterMatch, ModelBytes + 2
    .set OutputEnd, ModelBytes + 4
    .globl _start
_start:
    mov ax, 0x7000                  # 8086 code up to the jump
    push ax
    popf
    pushf
    pop ax
    and ah, 0xF0
    cmp ah, 0x70
    je UnpackOn386
    mov dx, offset UnpackNeeds386
    mov cx, offset UnpackNeeds386End - UnpackNeeds386
UnpackFail:                         # the message at CS:DX, CX bytes, to standard error; exit code 1
    push cs
    pop ds
    mov bx, 2
    mov ah, 0x40
    int 0x21
    mov ax, 0x4C01
    int 0x21
UnpackCorrupt:
    mov dx, offset UnpackMessage
    mov cx, 18
    jmp UnpackFail

UnpackOn386:
    mov ax, es                      # DOS starts a program with ES at its prefix
    mov fs, ax
    push cs
    pop ds
    mov eax, [_end + 4]             # the copy goes behind the program's place
    add eax, [_end + 8]
    add eax, 15
    shr eax, 4
    mov bx, es
    add ax, bx
    mov es, ax
    xor si, si
    xor di, di
    mov cx, [_end + 12]             # the load module's size
    rep movsb
    push es
    push offset UnpackMoved
    retf
UnpackMoved:
    push cs
    pop ds
    xor si, si                      # the module's words fold to 0
    xor edx, edx
1:  lodsd
    rol edx, 1
    add edx, eax
    cmp si, [_end + 12]
    jb 1b
    test edx, edx
    jnz UnpackCorrupt

    mov ax, si                      # the model behind the copy: every probability one half
    add ax, 15
    shr ax, 4
    mov bx, cs
    add ax, bx
    mov gs, ax
    mov es, ax
    xor di, di
    mov cx, 2816
    mov ax, 1024
    rep stosw
    stosw                           # LastOffset, then AfterMatch (0)
    xor ax, ax
    stosw
    mov ax, [_end + 4]
    add ax, [_end + 8]
    stosw                           # OutputEnd
    mov di, [_end + 4]
    push fs
    pop es
    mov byte ptr es:[di - 1], 0     # the byte before the first, as the packer takes it
    mov si, offset _end + 20        # behind the stream header and the balance word
    or ebp, -1
    mov cx, 4
1:  shl ebx, 8
    lodsb
    mov bl, al
    loop 1b

UnpackNext:
    cmp di, gs:[OutputEnd]
    jae UnpackCalls
    movzx ecx, byte ptr gs:[AfterMatch]   # "match?" after a literal or after a match
    call UnpackBit
    jc UnpackMatch
    mov al, es:[di - 1]             # a literal: the tree of the previous byte's top bits,
    mov ch, 9                       # or of the prefix before it
    cmp al, 0x66
    je 1f
    inc ch
    cmp al, 0x67
    je 1f
    shr al, 5
    inc al
    mov ch, al
1:  mov cl, 1
UnpackLiteral:
    call UnpackBit
    adc cl, cl                      # the eighth bit carries out the leading 1
    jnc UnpackLiteral
    mov al, cl
    stosb
    mov byte ptr gs:[AfterMatch], 0
    jmp UnpackNext
UnpackMatch:
    cmp byte ptr gs:[AfterMatch], 0
    jne UnpackOffset
    mov cx, 8                       # "same offset as the last match?"
    call UnpackBit
    jc UnpackLength
UnpackOffset:
    mov cx, 9
    call UnpackNumber
    mov gs:[LastOffset], dx
UnpackLength:
    mov cx, 57
    call UnpackNumber
    mov cx, dx
    inc cx
    push ds
    push si
    push es
    pop ds
    mov si, di
    sub si, gs:[LastOffset]
    rep movsb
    pop si
    pop ds
    mov byte ptr gs:[AfterMatch], 1
    jmp UnpackNext

UnpackCalls:                        # the calls' targets back to relative ones
    mov bx, [_end + 4]
    mov ax, [_end]
    mov cx, gs:[OutputEnd]
    push es
    pop ds
    mov si, bx
1:  lea dx, [si + 6]
    cmp dx, cx
    ja UnpackRun
    cmp word ptr [si], 0xE866       # 66h E8h: a call with a 32-bit target
    jne 2f
    sub dx, bx
    movzx edx, dx
    sub [si + 2], edx
    add si, 6
    jmp 1b
2:  inc si
    jmp 1b
UnpackRun:
    push es
    push ax
    retf

# An interleaved gamma code from index ecx on, into edx, which it keeps
# across the decisions.
UnpackNumber:
    xor edx, edx
    inc dx
1:  push edx
    call UnpackBit
    pop edx
    jnc 2f
    inc cx
    push edx
    call UnpackBit
    pop edx
    adc edx, edx
    inc cx
    jmp 1b
2:  ret

# One decision with the probability at index ecx; the bit comes back in the
# carry flag. Keeps ecx, takes eax and edx: a literal's eight decisions,
# most of all the decisions made, need nothing kept in edx (measured under
# DOSBox at 3000 instructions a millisecond, as slow as a 386: 4 % less
# time to the first page).
UnpackBit:
    cmp ebp, 0x1000000
    jae 1f
    shl ebp, 8
    shl ebx, 8
    lodsb
    mov bl, al
1:  movzx eax, word ptr gs:[ecx * 2]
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
3:  mov gs:[ecx * 2], ax
    ret

UnpackMessage:
    .ascii "Datei besch\204digt\r\n"
UnpackNeeds386:
    .ascii "Brevikon braucht einen 386 oder neueren Prozessor.\r\n"
UnpackNeeds386End:
    .att_syntax prefix
    .code16gcc
)");
