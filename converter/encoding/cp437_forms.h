// What a Unicode character becomes in code page 437, the one encoding of the
// text inside a self-listing file. A character that the code page holds
// becomes its code (ä 132, ─ 196, π 227, ½ 171); one it lacks becomes its
// nearest plain form: typographic quotes " and ', dashes -, … "...", € "EUR",
// every kind of space a blank, a letter with an accent the code page lacks
// its base letter (ő o, č c, ł l, ș s), the heavy, rounded and dashed box
// lines their light kin. Invisible characters (zero-width spaces, joiners,
// variation selectors, byte-order marks) vanish; a combining mark after a
// letter it composes with turns the letter into the composed one (u + U+0308
// gives ü) and is dropped otherwise. Everything else (emoji, CJK, Cyrillic)
// becomes the stand-in ¿.
//
// A form is packed into 32 bits: up to three codes in the low three bytes,
// their number in bits 24 and 25, a flag for the stand-in and one for a
// combining mark, whose index for Cp437Composed sits in the low byte.
#pragma once
#include <stdint.h>
#include <array>

inline constexpr uint8_t StandInCode = 0xA8;  // ¿

inline constexpr unsigned FormLengthShift = 24;
inline constexpr uint32_t FormStandIn = 1u << 26;
inline constexpr uint32_t FormCombining = 1u << 27;

constexpr unsigned FormLength(uint32_t form) { return (form >> FormLengthShift) & 3; }

// The hot ranges come from tables: Latin letters, Greek and the combining
// marks (U+0080 to U+03FF); punctuation, currency, arrows, mathematical and
// technical signs, box drawing and blocks (U+2000 to U+25FF).
inline constexpr uint32_t LatinFormsFirst = 0x80, LatinFormsEnd = 0x400;
inline constexpr uint32_t SymbolFormsFirst = 0x2000, SymbolFormsEnd = 0x2600;
extern const std::array<uint32_t, LatinFormsEnd - LatinFormsFirst> LatinForms;
extern const std::array<uint32_t, SymbolFormsEnd - SymbolFormsFirst> SymbolForms;
uint32_t RareCp437Form(uint32_t codePoint);

// The form of any code point from U+0080 on (ASCII stays itself and is left
// to the callers).
inline uint32_t Cp437Form(uint32_t codePoint) {
    if (codePoint - LatinFormsFirst < LatinFormsEnd - LatinFormsFirst) return LatinForms[codePoint - LatinFormsFirst];
    if (codePoint - SymbolFormsFirst < SymbolFormsEnd - SymbolFormsFirst)
        return SymbolForms[codePoint - SymbolFormsFirst];
    return RareCp437Form(codePoint);
}

// The code of `base` with the combining mark of a FormCombining form, or 0
// when code page 437 has no such letter.
uint8_t Cp437Composed(uint8_t base, uint32_t combiningForm);
