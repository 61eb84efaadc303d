// The key codes the programs test for, as ReadKey gives them: an ordinary key
// is its character code; an extended key is 0 followed by its PC scan code,
// the second code. The mouse gives the ordinary codes of Enter and ESC for its
// buttons and the second codes of the arrow keys for its motion, without the
// 0 in front.
#pragma once
#include <stdint.h>

// Ordinary keys.
enum : uint8_t {
    KeyCtrlG = 7,
    KeyBackspace = 8,
    KeyEnter = 13,
    KeyCtrlY = 25,
    KeyEscape = 27,
    KeyBlank = 32,
};

// Second codes of extended keys.
enum : uint8_t {
    KeyF1 = 59,
    KeyF7 = 65,
    KeyF8 = 66,
    KeyHome = 71,
    KeyUp = 72,
    KeyPgUp = 73,
    KeyLeft = 75,
    KeyRight = 77,
    KeyEnd = 79,
    KeyDown = 80,
    KeyPgDn = 81,
    KeyInsert = 82,
    KeyDelete = 83,
    KeyCtrlF10 = 103,
};
