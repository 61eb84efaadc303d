// The BIOS keyboard buffer. A key is a 16-bit word: the character code in the
// low byte and the PC scan code in the high byte; an extended key has
// character code 0. Ctrl-Break is stored as character code 3 with scan code 0.
#pragma once
#include <stdint.h>

inline constexpr uint16_t BreakKey = 0x0003;
// The terminal changed its size: an extended key (key_codes.h) that no PC
// keyboard sends, for a program that fits its page to the terminal.
inline constexpr uint16_t ResizeKey = 0xFE00;

// Keys the buffer holds at most.
inline constexpr unsigned KeyboardCapacity = 511;

// From the backends: a key arrives. A full buffer drops it.
void KeyboardPush(uint16_t key);
// No key waits; nothing is collected.
bool KeyboardEmpty();
// A key waits (input that has arrived is collected first, without waiting).
bool KeyboardHasKey();
// The next key, waiting for one.
uint16_t KeyboardReadKey();
// Forget every waiting key.
void KeyboardClear();
