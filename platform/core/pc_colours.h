// The sixteen colours of the PC text palette, by the numbers SetTextColour
// and SetBackColour take, and the TextAttribute of a pair: bits 0 to 3 the
// foreground, bits 4 to 6 the background (only the first eight colours),
// bit 7 blink.
#pragma once
#include <stdint.h>

enum PcColour : uint8_t {
    Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGrey,
    DarkGrey, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White,
};

inline constexpr uint8_t ColourAttribute(PcColour foreground, PcColour background) {
    return (uint8_t)(background << 4 | foreground);
}
