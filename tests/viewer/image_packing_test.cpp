// The filters of the packed image: each makes the references to one place
// look alike and gives back every byte it changed, whatever the bytes are.
// And the coder's adaptation, which every decoder spells out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "viewer/image_packing.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Filtered(packing::Machine m, Bytes b, bool forward) {
    packing::Filter(m, b.data(), (uint32_t)b.size(), forward);
    return b;
}

uint32_t WordAt(const Bytes& b, size_t at) {
    uint32_t w;
    std::memcpy(&w, b.data() + at, 4);
    return w;
}

void PutWord(Bytes& b, size_t at, uint32_t w) { std::memcpy(b.data() + at, &w, 4); }

// x86-64 code that reaches one place from two spots: the field after the
// named bytes holds the place relative to the field's end. The forward
// filter must make both fields equal, so that the packer finds the second
// as a copy of the first.
struct SamePlace {
    const char* what;
    Bytes lead;  // the opcode bytes before the 32-bit field
};

TEST(ImagePacking, ReferencesToOnePlaceLookAlikeOnX86_64) {
    const SamePlace cases[] = {
        {"call", {0xE8}},
        {"jmp", {0xE9}},
        {"jne", {0x0F, 0x85}},
        {"mov to a variable", {0x89, 0x05}},
        {"mov from a variable, with REX.W", {0x48, 0x8B, 0x1D}},
        {"cmp byte with an immediate", {0x80, 0x3D}},
        {"movzx word", {0x0F, 0xB7, 0x05}},
        {"sete", {0x0F, 0x94, 0x05}},
    };
    constexpr uint32_t Place = 0x1234;
    for (const SamePlace& c : cases) {
        Bytes code(64, 0x90);
        size_t first = 3, second = 40;
        for (size_t at : {first, second}) {
            std::copy(c.lead.begin(), c.lead.end(), code.begin() + (long)at);
            size_t field = at + c.lead.size();
            PutWord(code, field, Place - (uint32_t)(field + 4));
        }
        Bytes f = Filtered(packing::Machine::X86_64, code, true);
        EXPECT_EQ(WordAt(f, first + c.lead.size()), WordAt(f, second + c.lead.size())) << c.what;
        EXPECT_EQ(Filtered(packing::Machine::X86_64, f, false), code) << c.what;
    }
}

// Byte pairs that are no operand relative to the next instruction stay as
// they are: mov edi and mov esi of a constant (BFh, BEh), an operand through
// a register (ModRM 45h), and the zeros of data.
TEST(ImagePacking, OtherBytesStayOnX86_64) {
    const Bytes cases[] = {
        {0xBF, 0x05, 0x10, 0x20, 0x30, 0x90, 0x90},
        {0xBE, 0x05, 0x10, 0x20, 0x30, 0x90, 0x90},
        {0x89, 0x45, 0x10, 0x20, 0x30, 0x90, 0x90},
        {0x00, 0x05, 0x10, 0x20, 0x30, 0x90, 0x90},
        {0x0F, 0x05, 0x10, 0x20, 0x30, 0x90, 0x90},
    };
    for (const Bytes& b : cases) EXPECT_EQ(Filtered(packing::Machine::X86_64, b, true), b);
}

// Forward and back give the bytes again on any input, also where a
// changed field's bytes would themselves look like an opcode and its ModRM
// byte: random bytes drawn mostly from the opcodes the filters act on.
TEST(ImagePacking, FiltersTurnBackEveryByte) {
    const uint8_t Likely[] = {0xE8, 0xE9, 0x0F, 0x85, 0x94, 0x89, 0x8B, 0x05, 0x1D, 0xC7, 0x00, 0xFF,
                              0x94, 0x97, 0x10, 0x14, 0x90, 0x9F, 0x8D, 0x15};
    std::mt19937 random(11);
    for (packing::Machine m : {packing::Machine::X86_64, packing::Machine::X86_64Windows, packing::Machine::Aarch64}) {
        for (int round = 0; round < 2000; ++round) {
            Bytes b(4 * (random() % 40));
            for (uint8_t& x : b) x = random() % 3 ? Likely[random() % sizeof Likely] : (uint8_t)random();
            EXPECT_EQ(Filtered(m, Filtered(m, b, true), false), b) << "round " << round;
        }
    }
}

// The decoder's scan finds, from the bytes before each place alone, the
// fields that the filter changes, and gives each byte's place in its field,
// counted on from 5 in an operand's.
TEST(ImagePacking, ScanFindsTheFieldsOfTheFilterOnX86_64) {
    //            call                           mov [rip+d], eax               jne
    const Bytes code = {0xE8, 1, 2, 3, 4, 0x90, 0x89, 0x05, 5, 6, 7, 8, 0x0F, 0x85, 9, 10, 11, 12,
                        // mov edi, constant
                        0xBF, 13, 14, 15, 16, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90};
    const unsigned expected[] = {0, 1, 2, 3, 4, 0, 0, 0, 5, 6, 7, 8, 0, 0, 1, 2, 3, 4,
                                 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0};
    packing::FieldScan scan;
    for (uint32_t i = 0; i < code.size(); ++i)
        EXPECT_EQ(scan.Field(code.data(), i, (uint32_t)code.size()), expected[i]) << "byte " << i;
}

// Asked only now and then, as the decoder asks before a literal alone, and
// with the bytes from the one asked about on not there yet (zeros, as in the
// unpacker's fresh memory), the scan gives what it gives when asked at every
// byte of the whole program; every byte that the filter changes lies in a
// field it found.
TEST(ImagePacking, ScanAgreesWithTheFilterWhereverItIsAsked) {
    const uint8_t Likely[] = {0xE8, 0xE9, 0x0F, 0x85, 0x94, 0x89, 0x8B, 0x05, 0x1D, 0xC7, 0x90};
    std::mt19937 random(5);
    for (int round = 0; round < 500; ++round) {
        Bytes b(6 + random() % 60);
        for (uint8_t& x : b) x = random() % 4 ? Likely[random() % sizeof Likely] : (uint8_t)random();
        Bytes f = Filtered(packing::Machine::X86_64, b, true);
        packing::FieldScan every, sometimes;
        for (uint32_t i = 0; i < b.size(); ++i) {
            unsigned place = every.Field(f.data(), i, (uint32_t)f.size());
            if (f[i] != b[i]) {
                EXPECT_NE(place, 0u) << "round " << round << ", byte " << i;
            }
            if (random() % 3) continue;
            Bytes decoded(f.begin(), f.begin() + i);
            decoded.resize(f.size(), 0);
            EXPECT_EQ(sometimes.Field(decoded.data(), i, (uint32_t)f.size()), place) << "round " << round;
        }
    }
}

// A decision moves a probability within 15 to 2033 of 2048, wherever it
// stands: the decoders bring the range back with a single shift before
// each decision, which takes a probability at least 8 from either end.
// Where the decoders keep the sixteenth (aarch64, DOS: p += (2048 - p) >> 4,
// p -= p >> 4) the form p -= (p - t) >> 4 gives the same; in the x86-64
// code a probability at one half moves a quarter of the way.
TEST(ImagePacking, AdaptationStaysWithinTheCodersRange) {
    using packing::Machine;
    for (Machine m : {Machine::X86_64, Machine::X86_64Windows, Machine::Aarch64, Machine::Real386}) {
        for (unsigned p = 15; p <= 2033; ++p) {
            for (unsigned bit : {0u, 1u}) {
                unsigned next = packing::Adapted(m, p, bit);
                EXPECT_TRUE(next >= 15 && next <= 2033) << "p " << p << ", bit " << bit;
                if (packing::IsX86(m) && p == 1024) continue;
                EXPECT_EQ(next, bit ? p - (p >> 4) : p + ((2048 - p) >> 4)) << "p " << p;
            }
        }
    }
    EXPECT_EQ(packing::Adapted(Machine::X86_64, 1024, 1), 768);
    EXPECT_EQ(packing::Adapted(Machine::X86_64, 1024, 0), 1277);
}

}  // namespace
