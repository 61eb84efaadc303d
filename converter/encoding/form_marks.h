// In transcoded text a form of several codes ("EUR", "Shch", " 1/8") comes
// behind a mark that tells how many codes it has, so that the writer keeps
// it whole: the cut at 80 columns leaves out a form that does not fit, and a
// continued line takes it whole into its next row. The marks are the codes
// 14 to 20, for 2 to 8 codes; the writer blanks those codes in any line, so
// the decoders write a blank where the source holds one of them, and a mark
// never stands for itself. Text read as code page 437 has no marks.
#pragma once
#include <stdint.h>

#include "converter/encoding/cp437_form_layout.h"

inline constexpr uint8_t FirstFormMark = 14;
inline constexpr uint8_t LastFormMark = FirstFormMark + FormMostCodes - 2;

constexpr uint8_t FormMarkFor(unsigned codes) { return (uint8_t)(FirstFormMark + codes - 2); }
constexpr bool IsFormMark(uint8_t c) { return c >= FirstFormMark && c <= LastFormMark; }
constexpr unsigned FormMarkCodes(uint8_t mark) { return mark - FirstFormMark + 2u; }

static_assert(LastFormMark < 26, "the marks stay clear of Ctrl-Z");
