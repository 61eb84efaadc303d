// The keys of the Windows console's key events as the BIOS key words of the
// keyboard buffer (bios_keyboard.h): a character is its code-page-437 code,
// a cursor, editing or function key 0 and its PC scan code. Pure, so that it
// is tested on any system; the virtual-key numbers are Windows' own.
#pragma once
#include <stdint.h>

// The key word of a key press: the virtual key, the character it typed
// (UTF-16, 0 for none). 0 for a key that gives nothing (Shift alone, a
// character that code page 437 lacks). Ctrl-C (character 3) is the break key.
uint16_t ConsoleKeyWord(uint16_t virtualKey, uint16_t character);
