// The control characters that DOS text and the PC screen give a meaning to,
// by name, for both programs: the Converter ends lines with CR LF and stops a
// text at Ctrl-Z, the Viewer breaks rows at CR LF and expands tabs, and the
// screen would ring, step back or move the cursor for the others instead of
// showing a glyph. The same bytes as keys are in key_codes.h.
#pragma once
#include <stdint.h>

// Plain constants, not an enum, so that they compare with byte vectors too.
inline constexpr uint8_t Bell = 7;
inline constexpr uint8_t Backspace = 8;
inline constexpr uint8_t Tab = 9;
inline constexpr uint8_t LineFeed = 10;
inline constexpr uint8_t CarriageReturn = 13;
inline constexpr uint8_t CtrlZ = 26;  // the end of a DOS text file
inline constexpr uint8_t Esc = 27;    // the start of every terminal control sequence
