// The packed form of the Viewer's image, shared by the build-time packer and
// the unpacker that runs first in every self-listing file.
//
// The program's loadable bytes are coded as a sequence of literals and
// matches (copies of earlier output), every decision coded by a binary range
// coder with adaptive probabilities:
//   - "match?" in the context of whether the previous item was a match;
//   - a literal's eight bits, most significant first, along a binary tree in
//     a context of the bytes before it (see below);
//   - after a literal, "same offset as the last match?";
//   - numbers (offset, length - 1) as interleaved gamma codes: "one more
//     bit?" and the bit itself, each with its own probability per position;
//     on aarch64 an offset as the number of whole words in it plus one, then
//     its two low bits (OffsetLowBits), as copies of code lie whole words
//     back, while the gamma code's last bits fall at a different position
//     for every size of offset.
// The contexts and a filter differ by machine, as its code does:
//   - x86-64: a literal's context is the top three bits of the byte before
//     it, or for a byte of a field of the filter's scan (a target or
//     displacement that the filter made absolute, or the constant of a mov
//     into a register) its place in the field (the unpacker follows the
//     scan as it decodes; such bytes are mostly addresses, unlike the code
//     around them), or after a few bytes that say much of the byte after
//     them a tree of its own (OwnTreeBytes: 134 bytes less of packed
//     program, Windows 105); before coding, the
//     relative targets of the calls, jumps and conditional jumps are made
//     absolute, so that branches to one place look alike, and so are the
//     displacements of the operands addressed relative to the next
//     instruction (RelativeOperandOpcodes), so that the accesses to one
//     variable look alike too.
//   - aarch64: instructions are words of four bytes, each byte of a word
//     with a character of its own (register fields low, the operation high):
//     the context of "match?" and of a match's length is also the byte's
//     place in its word, a literal's context its place and as many top bits
//     of the byte before it as the place's number: none for the low byte
//     (which follows the operation of the word before), three for the top
//     byte (the operation, after the register fields); 66 bytes less of
//     packed program than two bits at every place.
//     Before coding, the relative targets of the branches with link (BL)
//     and of the address computations (ADR) are made absolute.
//   - the 386 in real mode (the DOS Viewer, compiled for the 16-bit mode):
//     nearly every instruction carries the prefix of 32-bit operands (66h)
//     or of 32-bit addresses (67h), and what follows each of them is of a
//     kind of its own, so a literal's context is the top three bits of the
//     byte before it, or for a byte after 66h or 67h that prefix; before
//     coding, the relative targets of the 32-bit calls (66h E8h) are made
//     absolute. Measured on the Viewer: 77 bytes less for the prefixes'
//     trees, 290 for the calls; the jumps' 16-bit targets, the constants
//     and the addresses of the operands as fields with trees of their own,
//     as on x86-64, gave 30 bytes more, less than they would cost the
//     unpacker.
// The unpacker of each machine turns its filter back.
//
// The image proves itself before it runs: its 32-bit little-endian words,
// from the ELF header's first byte to the image's end (a multiple of four
// bytes, where the model begins), folded as sum := rotl(sum, 1) + word, give
// 0; the word at BalanceOffset, in padding of the ELF header that the kernel
// never reads, is chosen for that. A single changed byte anywhere changes
// the sum, and so does a file cut short, whose missing tail reads as zeros
// (the image's last byte is never 0) or not at all. The unpacker first has
// the kernel copy the image's last 8 bytes (a copy that fails instead of
// faulting when the file ends early), then checks the sum, and on either
// failure writes CorruptMessage to standard error and ends with 1. (The DOS
// image folds its load module, the part of it that DOS loads into memory,
// with the word behind the stream header chosen; its unpacker writes
// CorruptMessageCp437.)
#pragma once
#include <stdint.h>

namespace packing {

inline constexpr unsigned ProbabilityBits = 11;
inline constexpr unsigned ProbabilityOne = 1u << ProbabilityBits;
// Each decision moves its probability p toward the bit it saw by a
// sixteenth of the way: p -= (p - t) >> 4, the shift arithmetic (rounding
// down), with t 0 after a 1 (p -= p >> 4) and 2033 after a 0 (p += (2048 -
// p) >> 4), so that p stays within 15 to 2033. In the x86-64 code (Linux's
// and Windows') a probability still at one half, where every one starts,
// moves by a quarter: the first decision in a context tells more than the
// even odds (x86-64 43 bytes less of packed program, Windows 47). The
// aarch64 and DOS images would pack 50 and 26 bytes smaller so, but their
// decoders would take three to five instructions more for each decision,
// where the x86-64 decoder makes up for them by deciding without a branch.
// (Half the way at the first, or slowing down step by step with a count of
// the decisions seen, packed no better by more than the decoders would
// grow.)
inline constexpr unsigned AdaptShift = 4, FreshAdaptShift = 2;
inline constexpr int TargetOfZero = (int)ProbabilityOne - (1 << AdaptShift) + 1;
inline constexpr unsigned TopValue = 1u << 24;
inline constexpr unsigned NumberPositions = 24;  // bits of a gamma-coded number

// X86_64Windows is x86-64 code of the Windows image, which differs in the
// filter's opcodes alone (RelativeOperandOpcodes); Real386 the DOS image's
// code for the 16-bit mode.
enum class Machine { X86_64, X86_64Windows, Aarch64, Real386 };
inline constexpr bool IsX86(Machine m) { return m == Machine::X86_64 || m == Machine::X86_64Windows; }

// A probability p after a decision on the machine's code (AdaptShift).
inline constexpr uint16_t Adapted(Machine m, unsigned p, unsigned bit) {
    int t = bit ? 0 : TargetOfZero;
    unsigned shift = IsX86(m) && p == ProbabilityOne / 2 ? FreshAdaptShift : AdaptShift;
    return (uint16_t)(p - (((int)p - t) >> shift));
}

// Where each probability lives in the model. The literal trees start at
// 256 (one tree of 256 per context), so that a tree index is the context in
// its high byte and the symbol so far in its low byte. "match?" has 2
// contexts (after a literal, after a match) on x86-64, times 4 places in the
// word on aarch64, and so have the lengths; x86-64 uses 26 literal trees,
// aarch64 20.
inline constexpr unsigned IsMatch = 0;   // 2 or 8
inline constexpr unsigned IsRepeat = 8;  // 1
inline constexpr unsigned Offsets = 9;   // 2 per position
inline constexpr unsigned Lengths = Offsets + 2 * NumberPositions;
inline constexpr unsigned OffsetLowBits = Lengths + 8 * NumberPositions;  // 3: bit 1, then bit 0 after each bit 1
inline constexpr unsigned Literals = 256;
inline constexpr unsigned ModelSize = Literals + 26 * 256;  // the largest model, x86-64's
static_assert(OffsetLowBits + 3 <= Literals, "numbers and flags below the literal trees");
// The probabilities that a machine's unpacker keeps, its literal trees
// only (fewer to set at the start): 26 on x86-64, 20 on aarch64, 10 in the
// DOS image.
inline constexpr unsigned ModelWords(Machine m) {
    return m == Machine::Real386 ? Literals + 10 * 256 : m == Machine::Aarch64 ? Literals + 20 * 256 : ModelSize;
}

// The number that codes a match's offset, and the low bits that follow it
// (none on x86-64).
inline constexpr unsigned OffsetNumber(Machine m, unsigned offset) {
    return m == Machine::Aarch64 ? (offset >> 2) + 1 : offset;
}

// The context of "match?", of a length and of a literal, by the byte's place
// from the program's first byte (which lies on a word) and the byte before
// it.
inline constexpr unsigned MatchContext(Machine m, uint32_t place, unsigned afterMatch) {
    return IsMatch + afterMatch + (m == Machine::Aarch64 ? (place & 3) * 2 : 0);
}
inline constexpr unsigned LengthContext(Machine m, uint32_t place) {
    return Lengths + (m == Machine::Aarch64 ? (place & 3) * 2 * NumberPositions : 0);
}
// On x86-64 the four bytes of a field that the filter turned absolute or
// passes over (see FieldScan::Tree; field 1 to 12, 0 outside one) have
// trees of their own, 8 to 19: those of the branch targets (addresses of
// code), of the operands (addresses of data) and of the constants moved
// into registers (addresses and numbers; 24 bytes less of packed program
// apart from the branch targets', Windows 19); a byte after one of
// OwnTreeBytes has tree 20 on, in their order: after 0Fh, the escape of the
// two-byte opcodes (the second bytes are few: jcc, setcc, movzx), after lea
// (8Dh, a ModRM byte), after the operand size prefix (66h, the opcode of a
// 16-bit operation), after 24h, most often the SIB byte of an address on
// the stack (a displacement follows), after FFh (calls and jumps through
// a register or memory, inc, dec, push: a ModRM byte; and the high bytes of
// negative numbers) and after mov to memory (89h, a ModRM byte). Measured on
// the Viewer, x86-64 and Windows: 54 and 42 bytes less for 0Fh, then 26 and
// 11 for 8Dh, 15 and 17 for 66h, 13 and 15 for 24h, 18 and 9 for FFh, 8 and
// 11 for 89h; each further one gave less than the 6 bytes of its test in
// the decoder.
// In real mode the bytes after an operand size prefix (66h) and after an
// address size prefix (67h) have trees 8 and 9.
inline constexpr uint8_t OperandSizePrefix = 0x66, AddressSizePrefix = 0x67;
inline constexpr uint8_t OwnTreeBytes[] = {0x0F, 0x8D, OperandSizePrefix, 0x24, 0xFF, 0x89};
inline constexpr unsigned LiteralContext(Machine m, uint32_t place, uint8_t previous, unsigned field = 0) {
    if (m == Machine::Real386)
        return Literals + (previous == OperandSizePrefix   ? 8u
                           : previous == AddressSizePrefix ? 9u
                                                           : previous >> 5u) * 256u;
    if (m == Machine::Aarch64) return Literals + ((place & 3) * 4 + ((previous << (place & 3)) >> 8)) * 256u;
    if (field) return Literals + (7 + field) * 256u;
    unsigned tree = previous >> 5u;
    for (unsigned i = 0; i < sizeof OwnTreeBytes; ++i)
        if (previous == OwnTreeBytes[i]) tree = 20 + i;
    return Literals + tree * 256u;
}

// The filter of each machine, from the program's bytes to the coded ones
// (forward) or back. The targets become absolute relative to the first
// byte, so that the filter does not depend on where the program lies.
// The x86-64 opcodes whose memory operand the compiler addresses relative
// to the next instruction in this program's code, with the ModRM byte after
// the opcode saying so (mod 00, r/m 101: a 32-bit displacement follows):
// the arithmetic and logic operations, test, xchg and mov, the immediate
// groups 80h to 83h, C6h, C7h, F6h and F7h, movsxd and imul; with 0Fh before
// them movzx (B6h, B7h) and sete, setne (94h, 95h). Left out are the ones
// that begin other byte pairs here more often than such operands: 00h and
// 01h (zeros of data), 11h, 20h, 21h and 32h; and BEh and BFh, which are
// movsx behind 0Fh but mov esi and mov edi of a constant address alone.
// Measured on the Viewer: 486 bytes less of packed program. A byte pair
// taken for an operand that is none costs a little packing, never a wrong
// byte: the filter turns back whatever it changed.
inline constexpr uint8_t RelativeOperandOpcodeList[] = {
    0x02, 0x03, 0x08, 0x09, 0x0A, 0x0B, 0x10, 0x12, 0x13, 0x18, 0x19, 0x1A, 0x1B, 0x22, 0x23, 0x28,
    0x29, 0x2A, 0x2B, 0x30, 0x31, 0x33, 0x38, 0x39, 0x3A, 0x3B, 0x63, 0x6B, 0x80, 0x81, 0x83, 0x84,
    0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x94, 0x95, 0xB6, 0xB7, 0xC6, 0xC7, 0xF6, 0xF7,
};
// The Windows image's code (mingw's) takes every address relative to the
// next instruction, where the Linux code moves a constant: lea (8Dh) is
// added, and FFh, the calls through the import table (call [rip+X]); 200
// bytes less of packed program.
inline constexpr uint8_t WindowsOperandOpcodes[] = {0x8D, 0xFF};
// The opcodes as a bit string, bit n for opcode n (byte n / 8, bit n % 8),
// as the unpacker's bit test reads it.
struct OpcodeBits {
    uint8_t bits[32];
    constexpr explicit OpcodeBits(bool windows) : bits() {
        for (uint8_t op : RelativeOperandOpcodeList) bits[op >> 3] = (uint8_t)(bits[op >> 3] | 1u << (op & 7));
        for (uint8_t op : WindowsOperandOpcodes)
            if (windows) bits[op >> 3] = (uint8_t)(bits[op >> 3] | 1u << (op & 7));
    }
};
inline constexpr OpcodeBits RelativeOperandOpcodes{false};
inline constexpr OpcodeBits WindowsRelativeOperandOpcodes{true};
inline constexpr const OpcodeBits& OperandOpcodes(Machine m) {
    return m == Machine::X86_64Windows ? WindowsRelativeOperandOpcodes : RelativeOperandOpcodes;
}
inline constexpr bool RelativeOperand(const OpcodeBits& opcodes, uint8_t op, uint8_t modrm) {
    return (opcodes.bits[op >> 3] >> (op & 7) & 1) && (modrm & 0xC7) == 0x05;
}

// Where the 32-bit field of an instruction with the opcode op and the byte
// after it begins, counted from the opcode: 1 for call and jmp (E8h, E9h),
// whose target follows the opcode, and for mov of a constant into a 32-bit
// register (B8h to BFh), whose constant (in this program most often an
// address) the filter leaves as it is but passes over as a field; 2 for the
// conditional jumps (0Fh 80h to 8Fh) and an operand relative to the next
// instruction (after the opcode and its ModRM byte); 0 for none. The first
// two are known from the opcode alone (OpcodeAloneField): the byte after it
// is never read, as it is one of the bytes that the filter changes. The bytes
// that decide are never among the changed ones, so the filter decides alike
// both ways.
inline bool OpcodeAloneField(uint8_t op) { return (op & 0xFE) == 0xE8 || (op & 0xF8) == 0xB8; }
inline bool ConstantField(uint8_t op) { return (op & 0xF8) == 0xB8; }
inline unsigned FieldOffset(const OpcodeBits& opcodes, uint8_t op, uint8_t after) {
    if (OpcodeAloneField(op)) return 1;
    return (op == 0x0F && (after & 0xF0) == 0x80) || RelativeOperand(opcodes, op, after) ? 2 : 0;
}

inline void FilterCalls(const OpcodeBits& opcodes, uint8_t* start, uint32_t size, bool forward) {
    for (uint32_t at = 0; at + 6 <= size;) {
        unsigned offset = FieldOffset(opcodes, start[at], start[at + 1]);
        if (!offset) {
            ++at;
            continue;
        }
        uint8_t* field = start + at + offset;
        uint32_t next = at + offset + 4;
        if (!ConstantField(start[at])) {
            uint32_t target;
            __builtin_memcpy(&target, field, 4);
            target = forward ? target + next : target - next;
            __builtin_memcpy(field, &target, 4);
        }
        at = next;
    }
}

// The filter's scan over the bytes as they are decoded, one byte ahead of
// the literal being decoded: Field gives the place of the byte at known in
// the field that the scan has found there (1 to 4 in a branch target or a
// constant, 5 to 8 in an operand's displacement), or 0, from the bytes
// before it alone. The
// scan waits where it needs the byte after an opcode that is not a call's; a
// field never begins at that byte.
// Tree gives the same with the places of a constant's field counted on
// from 9 (LiteralContext).
struct FieldScan {
    const OpcodeBits* opcodes = &RelativeOperandOpcodes;
    uint32_t next = 0;           // the next opcode the scan looks at
    uint32_t field = ~0u - 4;    // the last field's first byte
    unsigned kind = 0;           // 4 when that field is an operand's
    bool constant = false;       // whether it is a constant's

    unsigned Field(const uint8_t* start, uint32_t known, uint32_t size) {
        while (next < known && next + 6 <= size) {
            uint8_t op = start[next];
            if (!OpcodeAloneField(op) && next + 1 >= known) break;
            unsigned offset = FieldOffset(*opcodes, op, start[next + 1]);
            if (!offset) {
                ++next;
                continue;
            }
            field = next + offset;
            kind = offset == 2 && op != 0x0F ? 4 : 0;
            constant = ConstantField(op);
            next = field + 4;
        }
        return known - field < 4 ? known - field + 1 + kind : 0;
    }
    unsigned Tree(const uint8_t* start, uint32_t known, uint32_t size) {
        unsigned place = Field(start, known, size);
        return place && constant ? place + 8 : place;
    }
};
inline void FilterBranches(uint8_t* start, uint32_t size, bool forward) {
    for (uint32_t at = 0; at + 4 <= size; at += 4) {
        uint32_t w;
        __builtin_memcpy(&w, start + at, 4);
        if ((w & 0xFC000000u) == 0x94000000u) {  // BL: a word offset in the low 26 bits
            uint32_t target = forward ? w + at / 4 : w - at / 4;
            w = (w & 0xFC000000u) | (target & 0x03FFFFFFu);
        } else if ((w & 0x9F000000u) == 0x10000000u) {  // ADR: a byte offset, low 2 bits at 29, high 19 at 5
            uint32_t offset = (w >> 29 & 3) | (w >> 3 & 0x1FFFFCu);
            offset = forward ? offset + at : offset - at;
            w = (w & 0x9F00001Fu) | (offset & 3) << 29 | (offset & 0x1FFFFCu) << 3;
        }
        __builtin_memcpy(start + at, &w, 4);
    }
}
// The calls of 16-bit code with 32-bit operands: 66h E8h and the target
// relative to the next instruction, 6 bytes on. The pair that decides is
// never among the bytes changed, so the filter decides alike both ways.
inline constexpr uint8_t CallOpcode = 0xE8;
inline void FilterRealModeCalls(uint8_t* start, uint32_t size, bool forward) {
    for (uint32_t at = 0; at + 6 <= size;) {
        if (start[at] != OperandSizePrefix || start[at + 1] != CallOpcode) {
            ++at;
            continue;
        }
        uint32_t target, next = at + 6;
        __builtin_memcpy(&target, start + at + 2, 4);
        target = forward ? target + next : target - next;
        __builtin_memcpy(start + at + 2, &target, 4);
        at = next;
    }
}
inline void Filter(Machine m, uint8_t* start, uint32_t size, bool forward) {
    if (m == Machine::Aarch64)
        FilterBranches(start, size, forward);
    else if (m == Machine::Real386)
        FilterRealModeCalls(start, size, forward);
    else
        FilterCalls(OperandOpcodes(m), start, size, forward);
}

// What follows the unpacker's own bytes in the aarch64 and DOS images (the
// x86-64 unpackers take the same as constants of their instructions:
// viewer/x86_64/decoder.h).
struct StreamHeader {
    uint32_t entry;   // the program's entry point
    uint32_t output;  // address of the program's first loadable byte
    uint32_t size;    // number of loadable bytes
    uint32_t model;   // the image's end, where the unpacker keeps its probabilities
};

inline constexpr char CorruptMessage[] = "Datei beschädigt\n";
// The same for DOS: code page 437 (ä is 84h), CR LF.
inline constexpr char CorruptMessageCp437[] = "Datei besch\x84" "digt\r\n";

inline constexpr unsigned BalanceOffset = 12;  // e_ident[12..15]

inline uint32_t Rotate(uint32_t v) { return v << 1 | v >> 31; }
inline uint32_t Word(const uint8_t* p) {
    uint32_t word;
    __builtin_memcpy(&word, p, 4);
    return word;
}

// The fold of the image's words (size a multiple of 4); 0 for a sound image.
inline uint32_t ImageSum(const uint8_t* image, unsigned long size) {
    uint32_t sum = 0;
    for (unsigned long i = 0; i + 4 <= size; i += 4) sum = Rotate(sum) + Word(image + i);
    return sum;
}

// Sets the word at `at` (BalanceOffset in an ELF image) so that the fold
// gives 0: the fold up to it, and the value it must reach for the later
// words to end at 0 (each step undone from the end: before a word w the sum
// was rotr(after - w)).
inline void BalanceImage(uint8_t* image, unsigned long size, unsigned at = BalanceOffset) {
    uint32_t need = 0;
    for (unsigned long i = size; i > at + 4; i -= 4) {
        uint32_t v = need - Word(image + i - 4);
        need = v >> 1 | v << 31;
    }
    uint32_t balance = need - Rotate(ImageSum(image, at));
    __builtin_memcpy(image + at, &balance, 4);
}

// The decoder, as the packer runs it on its own output to prove it; the
// unpacker (unpacker.cpp) does the same in a few instructions. Writes size
// bytes at out; out[-1] must be readable (it is taken as the byte before the
// first).
struct Decoder {
    Machine machine;
    const uint8_t* in;
    uint32_t range, code;
    uint16_t model[ModelSize];

    // The range is brought back to at least TopValue before each decision;
    // one step always does, as no decision takes more than 8 bits of range.
    unsigned Bit(unsigned index) {
        if (range < TopValue) {
            range <<= 8;
            code = code << 8 | *in++;
        }
        uint16_t& p = model[index];
        uint32_t bound = (range >> ProbabilityBits) * p;
        unsigned bit = code >= bound;
        if (!bit) {
            range = bound;
        } else {
            code -= bound;
            range -= bound;
        }
        p = Adapted(machine, p, bit);
        return bit;
    }

    unsigned Number(unsigned index) {
        unsigned n = 1;
        while (Bit(index)) {
            n = n * 2 + Bit(index + 1);
            index += 2;
        }
        return n;
    }

    void Expand(Machine machine, const uint8_t* stream, uint8_t* out, uint32_t size) {
        for (uint16_t& p : model) p = ProbabilityOne / 2;
        this->machine = machine;
        in = stream;
        range = ~0u;
        code = 0;
        for (int i = 0; i < 4; ++i) code = code << 8 | *in++;
        uint8_t* const start = out;
        uint8_t* const end = out + size;
        unsigned offset = 0, afterMatch = 0;
        FieldScan scan;
        scan.opcodes = &OperandOpcodes(machine);
        while (out < end) {
            uint32_t place = (uint32_t)(out - start);
            if (!Bit(MatchContext(machine, place, afterMatch))) {
                unsigned field = IsX86(machine) ? scan.Tree(start, place, size) : 0;
                unsigned context = LiteralContext(machine, place, out[-1], field);
                unsigned symbol = 1;
                while (symbol < 256) symbol = symbol * 2 + Bit(context + symbol);
                *out++ = (uint8_t)symbol;
                afterMatch = 0;
            } else {
                if (afterMatch || !Bit(IsRepeat)) {
                    offset = Number(Offsets);
                    if (machine == Machine::Aarch64) {
                        unsigned high = Bit(OffsetLowBits);
                        offset = (offset - 1) * 4 + high * 2 + Bit(OffsetLowBits + 1 + high);
                    }
                }
                unsigned length = Number(LengthContext(machine, place)) + 1;
                do {
                    *out = out[-(long)offset];
                    ++out;
                } while (--length);
                afterMatch = 1;
            }
        }
        Filter(machine, start, size, false);
    }
};

}  // namespace packing
