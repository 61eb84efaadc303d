// How the table of forms (converter/encoding/cp437_form_data.inc, written by
// tools/cp437_forms_generator) packs what a Unicode character becomes in
// code page 437 into 32 bits:
//   bits 0-15   where its codes begin in FormCodes (for a combining mark:
//               its index into ComposingMarks);
//   bits 16-19  how many codes it has, at most FormMostCodes (0: it vanishes);
//   bit 20      the codes are the stand-in ¿;
//   bit 21      a mark that composes with the letter before it;
//   bit 22      a Greek letter;
//   bit 23      a Greek letter that stands alone is written as the code in
//               bits 24-31, a letter of the code page, instead of its codes.
#pragma once
#include <stdint.h>

inline constexpr uint8_t StandInCode = 0xA8;  // ¿

inline constexpr unsigned FormMostCodes = 8;
inline constexpr uint32_t FormOffsetMask = 0xFFFF;
inline constexpr unsigned FormLengthShift = 16;
inline constexpr uint32_t FormLengthMask = 0xF;
inline constexpr uint32_t FormStandIn = 1u << 20;
inline constexpr uint32_t FormCombining = 1u << 21;
inline constexpr uint32_t FormGreek = 1u << 22;
inline constexpr uint32_t FormGreekGlyph = 1u << 23;
inline constexpr unsigned FormGlyphShift = 24;

// The table covers every code point, in pages of 256.
inline constexpr uint32_t FormPageCount = 0x110000 >> 8;

static_assert(FormMostCodes <= FormLengthMask, "a form's length fits its field");
static_assert((FormOffsetMask | FormLengthMask << FormLengthShift) < FormStandIn, "the fields do not overlap");

constexpr unsigned FormLength(uint32_t form) { return (form >> FormLengthShift) & FormLengthMask; }
