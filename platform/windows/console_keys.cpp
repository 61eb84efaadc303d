#include "platform/windows/console_keys.h"

#include "platform/core/bios_keyboard.h"
#include "platform/core/cp437.h"
#include "platform/core/key_codes.h"

namespace {

// Virtual keys and their PC scan codes: F1 to F10 (70h to 79h) are 59 to 68.
constexpr uint8_t FirstFunctionKey = 0x70, LastFunctionKey = 0x79;
struct KeyScan {
    uint8_t virtualKey, scan;
};
constexpr KeyScan ExtendedKeys[] = {
    {0x21, KeyPgUp}, {0x22, KeyPgDn}, {0x23, KeyEnd},    {0x24, KeyHome},   {0x25, KeyLeft},
    {0x26, KeyUp},   {0x27, KeyRight}, {0x28, KeyDown}, {0x2D, KeyInsert}, {0x2E, KeyDelete},
};
// Keys whose character some consoles leave out: wine's console in a
// terminal reports ESC with character 0.
constexpr KeyScan ControlKeys[] = {{0x08, KeyBackspace}, {0x09, 9}, {0x0D, KeyEnter}, {0x1B, KeyEscape}};

}  // namespace

uint16_t ConsoleKeyWord(uint16_t virtualKey, uint16_t character) {
    if (character == BreakKey) return BreakKey;
    if (character) {
        int code = Cp437FromUnicode(character);
        return code > 0 ? (uint16_t)code : 0;
    }
    if (virtualKey >= FirstFunctionKey && virtualKey <= LastFunctionKey)
        return (uint16_t)((KeyF1 + virtualKey - FirstFunctionKey) << 8);
    for (KeyScan k : ExtendedKeys)
        if (k.virtualKey == virtualKey) return (uint16_t)(k.scan << 8);
    for (KeyScan k : ControlKeys)
        if (k.virtualKey == virtualKey) return k.scan;
    return 0;
}
