// The packed form of the Viewer's image, shared by the build-time packer and
// the unpacker that runs first in every self-listing file.
//
// The program's loadable bytes are coded as a sequence of literals and
// matches (copies of earlier output), every decision coded by a binary range
// coder with adaptive probabilities:
//   - "match?" in the context of whether the previous item was a match;
//   - a literal's eight bits, most significant first, along a binary tree in
//     the context of the top three bits of the byte before it;
//   - after a literal, "same offset as the last match?";
//   - numbers (offset, length - 1) as interleaved gamma codes: "one more
//     bit?" and the bit itself, each with its own probability per position.
// Before coding, the relative targets of the calls (E8h) are made absolute,
// so that calls of one function look alike; the unpacker turns them back.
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
// failure writes CorruptMessage to standard error and ends with 1.
#pragma once
#include <stdint.h>

namespace packing {

inline constexpr unsigned ProbabilityBits = 11;
inline constexpr unsigned ProbabilityOne = 1u << ProbabilityBits;
inline constexpr unsigned AdaptShift = 4;
inline constexpr unsigned TopValue = 1u << 24;
inline constexpr unsigned NumberPositions = 24;  // bits of a gamma-coded number

// Where each probability lives in the model. The literal trees start at
// 256 (one tree of 256 per context), so that a tree index is the context in
// its high byte and the symbol so far in its low byte.
inline constexpr unsigned IsMatch = 0;   // 2: after a literal, after a match
inline constexpr unsigned IsRepeat = 2;  // 1
inline constexpr unsigned Offsets = 3;   // 2 per position
inline constexpr unsigned Lengths = Offsets + 2 * NumberPositions;
inline constexpr unsigned Literals = 256;
inline constexpr unsigned ModelSize = Literals + 8 * 256;
static_assert(Lengths + 2 * NumberPositions <= Literals, "numbers and flags below the literal trees");

inline constexpr unsigned LiteralContext(uint8_t previous) { return Literals + (previous >> 5) * 256u; }

// What follows the unpacker's own bytes in the image.
struct StreamHeader {
    uint32_t entry;   // the program's entry point
    uint32_t output;  // address of the program's first loadable byte
    uint32_t size;    // number of loadable bytes
    uint32_t model;   // the image's end, where the unpacker keeps its probabilities
};

inline constexpr char CorruptMessage[] = "Datei beschädigt\n";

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

// Sets the word at BalanceOffset so that the fold gives 0: the fold up to
// it, and the value it must reach for the later words to end at 0 (each
// step undone from the end: before a word w the sum was rotr(after - w)).
inline void BalanceImage(uint8_t* image, unsigned long size) {
    uint32_t need = 0;
    for (unsigned long i = size; i > BalanceOffset + 4; i -= 4) {
        uint32_t v = need - Word(image + i - 4);
        need = v >> 1 | v << 31;
    }
    uint32_t balance = need - Rotate(ImageSum(image, BalanceOffset));
    __builtin_memcpy(image + BalanceOffset, &balance, 4);
}

// The decoder, as the packer runs it on its own output to prove it; the
// unpacker (unpacker.cpp) does the same in a few instructions. Writes size
// bytes at out; out[-1] must be readable (it is taken as the byte before the
// first).
struct Decoder {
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
        unsigned bit;
        if (code < bound) {
            range = bound;
            p = (uint16_t)(p + ((ProbabilityOne - p) >> AdaptShift));
            bit = 0;
        } else {
            code -= bound;
            range -= bound;
            p = (uint16_t)(p - (p >> AdaptShift));
            bit = 1;
        }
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

    void Expand(const uint8_t* stream, uint8_t* out, uint32_t size) {
        for (uint16_t& p : model) p = ProbabilityOne / 2;
        in = stream;
        range = ~0u;
        code = 0;
        for (int i = 0; i < 4; ++i) code = code << 8 | *in++;
        uint8_t* const start = out;
        uint8_t* const end = out + size;
        unsigned offset = 0, afterMatch = 0;
        while (out < end) {
            if (!Bit(IsMatch + afterMatch)) {
                unsigned context = LiteralContext(out[-1]);
                unsigned symbol = 1;
                while (symbol < 256) symbol = symbol * 2 + Bit(context + symbol);
                *out++ = (uint8_t)symbol;
                afterMatch = 0;
            } else {
                if (afterMatch || !Bit(IsRepeat)) offset = Number(Offsets);
                unsigned length = Number(Lengths) + 1;
                do {
                    *out = out[-(long)offset];
                    ++out;
                } while (--length);
                afterMatch = 1;
            }
        }
        // The call targets back to relative ones.
        for (uint8_t* p = start; p + 5 <= end;) {
            if (*p++ == 0xE8) {
                uint32_t target;
                __builtin_memcpy(&target, p, 4);
                target -= (uint32_t)(p + 4 - start);
                __builtin_memcpy(p, &target, 4);
                p += 4;
            }
        }
    }
};

}  // namespace packing
