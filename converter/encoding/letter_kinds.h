// Which letters the characters of the single-byte code pages are: Latin,
// Greek or Cyrillic, capital or small, as the Unicode Character Database
// tells (the table is generated from it by tools/cp437_forms_generator).
// The encoding detection judges by them whether a byte reads as a letter of
// a word in one code page or another.
#pragma once
#include <stdint.h>

enum class LetterKind : uint8_t {
    None,  // no letter, or one of another script
    LatinLower,
    LatinUpper,
    GreekLower,
    GreekUpper,
    CyrillicLower,
    CyrillicUpper,
};

// Every letter of the single-byte code pages lies below U+0500.
inline constexpr uint32_t LetterKindsEnd = 0x500;

LetterKind LetterKindOf(uint32_t codePoint);
