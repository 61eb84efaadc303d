// The Windows console's key events as the BIOS key words the programs read:
// the keys the Viewer answers, characters of the search prompt (umlauts
// included), and the forms wine's console in a terminal gives.
#include <gtest/gtest.h>

#include "platform/core/bios_keyboard.h"
#include "platform/core/key_codes.h"
#include "platform/windows/console_keys.h"

namespace {

// Virtual keys, as Windows numbers them.
enum : uint16_t {
    VkBack = 0x08, VkReturn = 0x0D, VkShift = 0x10, VkEscape = 0x1B, VkPrior = 0x21, VkNext = 0x22, VkEnd = 0x23,
    VkHome = 0x24, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28, VkDelete = 0x2E, VkA = 0x41,
    VkC = 0x43, VkF1 = 0x70, VkF7 = 0x76, VkF8 = 0x77, VkF10 = 0x79, VkF11 = 0x7A, VkOem7 = 0xDE,
};

constexpr uint16_t Extended(uint8_t scan) { return (uint16_t)(scan << 8); }

TEST(ConsoleKeys, KeysAsBiosKeyWords) {
    struct Case {
        const char* what;
        uint16_t virtualKey, character, key;
    } cases[] = {
        {"F1", VkF1, 0, Extended(KeyF1)},
        {"F7", VkF7, 0, Extended(KeyF7)},
        {"F8", VkF8, 0, Extended(KeyF8)},
        {"F10", VkF10, 0, Extended(68)},
        {"Home", VkHome, 0, Extended(KeyHome)},
        {"End", VkEnd, 0, Extended(KeyEnd)},
        {"PgUp", VkPrior, 0, Extended(KeyPgUp)},
        {"PgDn", VkNext, 0, Extended(KeyPgDn)},
        {"Up", VkUp, 0, Extended(KeyUp)},
        {"Down", VkDown, 0, Extended(KeyDown)},
        {"Left", VkLeft, 0, Extended(KeyLeft)},
        {"Right", VkRight, 0, Extended(KeyRight)},
        {"Delete", VkDelete, 0, Extended(KeyDelete)},
        {"Enter", VkReturn, 13, KeyEnter},
        {"Backspace", VkBack, 8, KeyBackspace},
        {"ESC", VkEscape, 27, KeyEscape},
        // wine's console in a terminal gives ESC without its character.
        {"ESC under wine", VkEscape, 0, KeyEscape},
        {"a", VkA, 'a', 'a'},
        {"ä", VkOem7, 0x00E4, 132},
        {"Ä", VkOem7, 0x00C4, 142},
        {"ß", 0xDB, 0x00DF, 225},
        {"Ctrl-C, the break key", VkC, 3, BreakKey},
        {"Shift alone", VkShift, 0, 0},
        {"F11, which the Viewer does not read", VkF11, 0, 0},
        {"a character code page 437 lacks", 0, 0x20AC, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ConsoleKeyWord(c.virtualKey, c.character), c.key) << c.what;
}

}  // namespace
