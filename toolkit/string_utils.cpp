#include "toolkit/string_utils.h"

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// The lowest digits hex digits of value into at[0..digits-1], highest first.
void PutHex(uint8_t* at, uint32_t value, unsigned digits) {
    while (digits) {
        at[--digits] = (uint8_t)HexDigits[value & 15];
        value >>= 4;
    }
}

}  // namespace

// Below 1000 (negative values included) the plain number right-aligned in
// three columns; from 1000 on in groups of three digits split by dots.
String FormatGrouped(int64_t value) {
    uint8_t digits[32];
    unsigned at = sizeof digits, count = 0;
    uint64_t v = value < 0 ? 0u - (uint64_t)value : (uint64_t)value;
    do {
        if (value >= 1000 && count && count % 3 == 0) digits[--at] = '.';
        digits[--at] = (uint8_t)('0' + v % 10);
        v /= 10;
        ++count;
    } while (v);
    if (value < 0) digits[--at] = '-';
    while (at > sizeof digits - 3) digits[--at] = ' ';
    String s;
    s.len = 0;
    s.Append(StringRef{digits + at, (uint8_t)(sizeof digits - at)});
    return s;
}

String FormatGroupedShort(int16_t value) { return FormatGrouped(value); }

String FormatHex(uint32_t value, uint8_t digits) {
    String s;
    s.len = digits;
    PutHex(s.ch, value, digits);
    return s;
}

unsigned HexDigitValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    c |= 0x20;  // 'A'..'F' to 'a'..'f'; no other character becomes a digit this way
    return c >= 'a' && c <= 'f' ? c - 'a' + 10u : 16;
}

String FormatAddress(uint16_t segment, uint16_t offset) {
    String s;
    s.len = 9;
    PutHex(s.ch, segment, 4);
    s.ch[4] = ':';
    PutHex(s.ch + 5, offset, 4);
    return s;
}

String FormatPointer(uintptr_t address) { return FormatAddress((uint16_t)(address >> 16), (uint16_t)address); }

String PadLeft(StringRef text, uint8_t width) {
    String s;
    s.len = 0;
    while (s.len + text.len < width) s.Append(' ');
    if (text.len > width) text.len = width;
    s.Append(text);
    return s;
}

String UpperCase(StringRef text) {
    String s;
    s.len = text.len;
    for (unsigned i = 0; i < text.len; ++i) {
        uint8_t c = text.ch[i];
        s.ch[i] = (uint8_t)(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    return s;
}

// Code page 437 capitals of the German umlauts; every other letter outside
// a..z stays as it is.
uint8_t UpCaseChar(uint8_t c) {
    if (c >= 'a' && c <= 'z') return (uint8_t)(c - 32);
    if (c == 132) return 142;  // ä
    if (c == 129) return 154;  // ü
    if (c == 148) return 153;  // ö
    return c;
}

String RemoveSpaces(StringRef text) {
    String s;
    s.len = 0;
    for (unsigned i = 0; i < text.len; ++i)
        if (text.ch[i] != ' ') s.Append(text.ch[i]);
    return s;
}

// Bits 16 and up lie outside the word and change nothing.
void SetBit(uint16_t& word, uint8_t bit) {
    if (bit < 16) word = (uint16_t)(word | 1u << bit);
}
