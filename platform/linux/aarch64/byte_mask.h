// Sixteen bytes at a time, as Advanced SIMD (which every aarch64 has) takes
// them.
#pragma once
#include <arm_neon.h>

typedef char Bytes16 __attribute__((vector_size(16)));

// Bit i set for every byte i of a comparison's result (each byte all ones or
// zero) that is all ones. The machine has no instruction that gathers one
// bit per byte: each byte keeps the bit of its place in its half, and the
// two halves are summed across.
inline unsigned ByteMask(Bytes16 matches) {
    const uint8x16_t places = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t bits = vandq_u8((uint8x16_t)matches, places);
    return (unsigned)vaddv_u8(vget_low_u8(bits)) | (unsigned)vaddv_u8(vget_high_u8(bits)) << 8;
}
