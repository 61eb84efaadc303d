// What the lead byte of a UTF-8 sequence of more than one byte tells: how
// many continuation bytes follow it, the bits of the character it carries,
// and the range of the first continuation byte, which rules out the overlong
// forms, the surrogates and everything beyond U+10FFFF. Every further
// continuation byte lies in 80 to BF.
#pragma once
#include <stdint.h>

struct Utf8Lead {
    unsigned more;  // 0: the byte starts no such sequence (ASCII, 80 to C1, F5 to FF)
    uint32_t bits;
    uint8_t low, high;
};

inline constexpr Utf8Lead Utf8LeadOf(uint8_t c) {
    if (c >= 0xC2 && c <= 0xDF) return {1, c & 0x1Fu, 0x80, 0xBF};
    if (c >= 0xE0 && c <= 0xEF) return {2, c & 0x0Fu, (uint8_t)(c == 0xE0 ? 0xA0 : 0x80), (uint8_t)(c == 0xED ? 0x9F : 0xBF)};
    if (c >= 0xF0 && c <= 0xF4) return {3, c & 0x07u, (uint8_t)(c == 0xF0 ? 0x90 : 0x80), (uint8_t)(c == 0xF4 ? 0x8F : 0xBF)};
    return {0, 0, 0, 0};
}
