// What a Unicode character becomes in code page 437, the one encoding of the
// text inside a self-listing file. A character that the code page holds
// becomes its code (ä 132, ─ 196, π 227, ½ 171); one it lacks becomes its
// nearest form, as the Unicode Character Database decomposes it and as
// Brevikon chooses where that gives none or a worse one: typographic quotes
// " and ', dashes -, … "...", € "EUR", every kind of space a blank, a letter
// with an accent the code page lacks its base letter (ő o, č c, ł l) or the
// letter it has (ấ â), ﬁ "fi", ⅛ " 1/8", the heavy, rounded and dashed box
// lines their light kin; Cyrillic in Latin letters (Москва "Moskva"), Greek
// too (Αθήνα "Athina"), while a Greek letter standing alone keeps the code
// page's letter (α, β as ß, π, Σ, µ, Ω); ☺ ☻ ♥ ♦ ♣ ♠ ♪ ← ♂ the codes 1 to 8
// and 11, whose pictures the Viewer shows. Invisible characters (zero-width
// spaces, joiners, variation selectors, byte-order marks) vanish; a
// combining mark after a letter it composes with turns the letter into the
// composed one (u + U+0308 gives ü) and is dropped otherwise. Everything else
// (emoji, CJK, Arabic) becomes the stand-in ¿.
//
// The forms come from a generated table (see cp437_form_layout.h for how
// one is packed, tools/cp437_forms_generator.cpp for how they are derived).
#pragma once
#include <stdint.h>

#include <array>

#include "converter/encoding/cp437_form_layout.h"

extern const uint8_t FormCodes[];
extern const uint8_t FormPageOf[FormPageCount];
extern const uint32_t FormPages[][256];

// The form of a code point up to U+10FFFF.
inline uint32_t Cp437Form(uint32_t codePoint) { return FormPages[FormPageOf[codePoint >> 8]][codePoint & 0xFF]; }

// The forms of U+0000 to U+07FF, the characters of two bytes in UTF-8, in
// one run: the Latin letters, Greek, Cyrillic, one look-up each.
inline constexpr uint32_t ShortFormsEnd = 0x800;
extern const std::array<uint32_t, ShortFormsEnd> ShortForms;

// Where the codes of a form lie; FormMostCodes bytes may be read from there.
// A form of one code points at that code in FormCodes, so its offset is
// the code itself.
inline const uint8_t* FormCodesOf(uint32_t form) { return FormCodes + (form & FormOffsetMask); }

// The code of `base` with the combining mark of a FormCombining form, or 0
// when code page 437 has no such letter.
uint8_t Cp437Composed(uint8_t base, uint32_t combiningForm);

// The version of the Unicode Character Database the table was made from.
extern const char* const Cp437FormsVersion;
