// The first code of the Viewer image on aarch64: expands the packed program
// into its place, which the kernel has mapped as zeroed memory, makes the
// instruction cache see it, and jumps to the program's entry with the stack
// as the kernel handed it over, so that the program finds its arguments and
// environment there. The unpacker has no data of its own: the stream header
// and the packed stream follow its code.
//
// Before anything else it proves the image (image_packing.h): a file cut
// short or with a changed byte writes one line to standard error and ends
// with 1, without a byte to the terminal.
//
// It decodes the aarch64 form of image_packing.h (packing::Decoder is the
// same decoder written out in C++). All addresses lie below 4 GiB. Registers:
//   x0   next stream byte        x1   next output byte
//   x2   the program's place     x3   end of the output
//   w4   range                   w5   code
//   x6   the model               w7   offset of the last match
//   w18  1 after a match, 0 after a literal (0 from exec, which clears
//        every register but the stack pointer)
//   w9   probability index       w10  number or symbol being built
//   w15  the byte's place in its word (while decoding)
//   x16  the program's entry     x17  return address of UnpackNumber
// A decision's bit comes back in the carry flag, which the instructions
// after the comparison leave alone.
#include <stddef.h>

#include "platform/linux/syscalls.h"
#include "viewer/image_packing.h"

// The constants that the instructions below spell out.
static_assert(packing::IsMatch == 0 && packing::IsRepeat == 8 && packing::Offsets == 9 && packing::Lengths == 57 &&
              packing::OffsetLowBits == 249 &&
              packing::Literals == 256 && packing::ModelWords(packing::Machine::Aarch64) == 5376 && packing::ProbabilityBits == 11 &&
              packing::ProbabilityOne == 2048 && packing::AdaptShift == 4 && packing::TargetOfZero == 2033 &&
              packing::TopValue == 0x1000000);
static_assert(packing::MatchContext(packing::Machine::Aarch64, 7, 1) == 7 &&
              packing::LengthContext(packing::Machine::Aarch64, 7) == 57 + 3 * 48 &&
              packing::LiteralContext(packing::Machine::Aarch64, 7, 0xE0) == 256 + 19 * 256 &&
              packing::LiteralContext(packing::Machine::Aarch64, 4, 0xFF) == 256);
static_assert(offsetof(packing::StreamHeader, entry) == 0 && offsetof(packing::StreamHeader, output) == 4 &&
              offsetof(packing::StreamHeader, size) == 8 && offsetof(packing::StreamHeader, model) == 12 &&
              sizeof(packing::StreamHeader) == 16 && sizeof packing::CorruptMessage == 19);

static_assert(sys::nr::RtSigprocmask == 135 && sys::nr::Write == 64 && sys::nr::ExitGroup == 94 &&
              sys::nr::Openat == 56 && sys::nr::Lseek == 62 && sys::nr::Close == 57 && sys::kAT_FDCWD == -100 &&
              sys::kSEEK_DATA == 3,
              "the system calls that the instructions below spell out");

// The file must hold the whole image: a look for data at the image's last
// byte finds none (ENXIO) in a file that ends before it. The file is opened
// as /proc/self/exe, which qemu-user answers itself, with no /proc needed.
// Where it cannot be opened (no /proc, or a file that may be run but not
// read), the image's last 8 bytes are handed to the kernel instead, as a
// signal mask with a "how" (the end's address) that changes nothing: EFAULT
// when the file ends before them. (qemu-user would fail itself on that copy
// of a page past the file's end, but it never gets there.)
// x2 is 0 for both calls: Linux's exec clears every register but the stack
// pointer, and a system call changes none but x0.
__asm__(R"(
    .globl _start
_start:
    ldr w7, UnpackEnd + 12          // the image's end, where the model begins
    mov x0, #-100                   // openat, from the current directory, flags 0
    adr x1, UnpackSelf
    mov x8, #56
    svc #0
    tbnz x0, #63, UnpackProbe
    mov x3, x0                      // the file
    adr x1, _start - 127            // one byte past the ELF header, where the file begins
    sub x1, x7, x1                  // the image's last byte in the file
    mov x2, #3
    mov x8, #62
    svc #0                          // lseek to data from there
    mov x4, x0
    mov x0, x3
    mov x8, #57
    svc #0                          // closed
    tbnz x4, #63, UnpackCorrupt
    b UnpackProve
UnpackProbe:
    mov x0, x7
    sub x1, x7, #8
    mov x3, #8
    mov x8, #135
    svc #0
    cmn x0, #14
    b.eq UnpackCorrupt
UnpackProve:
    adr x1, _start - 128            // the ELF header, 128 bytes of headers before the code
1:  ldr w3, [x1], #4                // the image's words fold to 0 (w20 from the 0 of exec)
    ror w20, w20, #31
    add w20, w20, w3
    cmp x1, x7
    b.lo 1b
    cbz w20, UnpackStart
UnpackCorrupt:
    mov x0, #2
    adr x1, UnpackMessage
    mov x2, #18
    mov x8, #64
    svc #0
    mov x0, #1
    mov x8, #94
    svc #0
UnpackMessage:
    .ascii "Datei besch\303\244digt\n"
UnpackSelf:
    .asciz "/proc/self/exe"
    .balign 4
UnpackStart:
    adr x0, UnpackEnd
    ldp w16, w2, [x0], #8           // entry, output
    ldp w3, w6, [x0], #8            // size, model
    add w3, w3, w2                  // end of the output
    mov w11, #5376                  // every probability one half
    mov w12, #1024
0:  subs w11, w11, #1
    strh w12, [x6, w11, uxtw #1]
    b.ne 0b
    mov w4, #-1
    ldr w5, [x0], #4
    rev w5, w5
    mov x1, x2
UnpackNext:
    cmp x1, x3
    b.hs UnpackFilter
    and w15, w1, #3                 // the byte's place in its word (the program's first byte on one)
    add w9, w18, w15, lsl #1        // "match?" after a literal or after a match, by place
    bl UnpackBit
    b.hs UnpackMatch
    ldurb w12, [x1, #-1]            // literal: tree of the place and the previous byte's
    lsl w12, w12, w15               // top bits, as many as the place's number
    lsr w12, w12, #8
    add w12, w12, w15, lsl #2
    add w12, w12, #1
    lsl w12, w12, #8
    mov w10, #1
UnpackLiteral:
    add w9, w12, w10
    bl UnpackBit
    adc w10, w10, w10
    tbz w10, #8, UnpackLiteral      // the eighth bit brings the leading 1 to bit 8
    strb w10, [x1], #1
    mov w18, #0
    b UnpackNext
UnpackMatch:
    cbnz w18, UnpackOffset
    mov w9, #8                      // "same offset as the last match?"
    bl UnpackBit
    b.hs UnpackLength
UnpackOffset:
    mov w9, #9
    bl UnpackNumber
    sub w10, w10, #1                // whole words
    mov w9, #249                    // then bit 1 of the offset
    bl UnpackBit
    adc w10, w10, w10
    and w9, w10, #1                 // and bit 0 in the context of bit 1
    add w9, w9, #250
    bl UnpackBit
    adc w7, w10, w10
UnpackLength:
    add w9, w15, w15, lsl #1        // lengths by place: 57 + 48 per place
    lsl w9, w9, #4
    add w9, w9, #57
    bl UnpackNumber                 // length - 1
    sub x11, x1, x7
1:  ldrb w12, [x11], #1
    strb w12, [x1], #1
    subs w10, w10, #1
    b.hs 1b
    mov w18, #1
    b UnpackNext

// Branch and address targets back to relative ones, word by word, and each
// word cleaned from the data cache and dropped from the instruction cache,
// in steps of 4 bytes, which no cache line is smaller than.
UnpackFilter:
    mov x1, x2
    sub x3, x3, #3                  // a whole word from x1 on while x1 is below
2:  ldr w13, [x1]
    sub w14, w1, w2                 // the word's place from the program's first byte
    lsr w15, w13, #26
    cmp w15, #0x25
    b.ne 3f
    sub w15, w13, w14, lsr #2       // BL: word offset
    bfi w13, w15, #0, #26
    b 4f
3:  tbnz w13, #31, 4f               // ADR: byte offset, low 2 bits at 29, high 19 at 5
    ubfx w15, w13, #24, #5
    cmp w15, #0x10
    b.ne 4f
    ubfx w15, w13, #29, #2
    ubfx w12, w13, #5, #19
    orr w15, w15, w12, lsl #2
    sub w15, w15, w14
    bfi w13, w15, #29, #2
    lsr w15, w15, #2
    bfi w13, w15, #5, #19
4:  str w13, [x1]
    dc cvau, x1
    dsb ish
    ic ivau, x1
    add x1, x1, #4
    cmp x1, x3
    b.lo 2b
UnpackDone:
    dsb ish
    isb
    br x16

// An interleaved gamma code from index w9 on, into w10.
UnpackNumber:
    mov x17, x30
    mov w10, #1
5:  bl UnpackBit
    b.lo 6f
    add w9, w9, #1
    bl UnpackBit
    adc w10, w10, w10
    add w9, w9, #1
    b 5b
6:  ret x17

// One decision with the probability at index w9; the bit comes back in the
// carry flag. Keeps w9, w10, w12 and w15.
UnpackBit:
    lsr w11, w4, #24
    cbnz w11, 7f
    lsl w4, w4, #8
    ldrb w11, [x0], #1
    orr w5, w11, w5, lsl #8
7:  ldrh w13, [x6, w9, uxtw #1]
    lsr w11, w4, #11
    mul w11, w11, w13
    cmp w5, w11
    b.hs 8f
    mov w4, w11                     // 0: range := bound, p -= (p - 2033) >> 4, arithmetic
    sub w14, w13, #2033
    sub w13, w13, w14, asr #4
    strh w13, [x6, w9, uxtw #1]
    ret
8:  sub w5, w5, w11                 // 1: below the bound taken away, p -= p >> 4
    sub w4, w4, w11
    sub w13, w13, w13, lsr #4
    strh w13, [x6, w9, uxtw #1]
    ret
    .globl UnpackEnd
UnpackEnd:                          // the stream header, then the stream
)");
