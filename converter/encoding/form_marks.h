// In transcoded text a form of several codes ("EUR", "Shch", " 1/8") comes
// behind a mark and the number of its codes, so that the writer keeps it
// whole: the cut at 80 columns leaves out a form that does not fit, and a
// continued line takes it whole into its next row. The mark is Ctrl-Z,
// which never stands for itself there: UTF-8 and UTF-16 make it a blank,
// and in a code page it ends the text, the decoding stopping behind it, so
// that no number follows it. Text read as code page 437 has no marks.
#pragma once
#include <stdint.h>

#include "converter/encoding/cp437_form_layout.h"
#include "platform/core/control_bytes.h"

inline constexpr uint8_t FormMark = CtrlZ;

// The byte behind a mark: the number of codes, 2 to FormMostCodes.
constexpr bool IsFormLength(uint8_t c) { return c >= 2 && c <= FormMostCodes; }
