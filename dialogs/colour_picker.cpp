/*
 * Runs a key loop over two colours held in local variables: each round shows the combined value,
 * marks the current pair, waits for a key and unmarks the pair before moving. The samples are
 * drawn once, before the loop, and the marks then overwrite only their middle cells. The caller's
 * CurrentAttribute is saved first and put back after the window closes.
 */
#include "dialogs/colour_picker.h"

#include "platform/core/key_codes.h"
#include "platform/core/pc_colours.h"
#include "platform/core/timing.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "toolkit/screen_utils.h"
#include "toolkit/string_utils.h"
#include "toolkit/window_stack.h"

namespace {

constexpr uint8_t SampleBlock = 219;  // █
constexpr uint8_t ChoiceMark = 254;   // ■
constexpr uint8_t Blink = 0x80;

// Screen rows (1-based) of the picker's lines.
constexpr int ForegroundRow = 19;
constexpr int ValueRow = 20;
constexpr int BackgroundRow = 22;

// 0-based screen columns of the middle cells of the samples.
uint8_t ForegroundMiddle(uint8_t colour) { return (uint8_t)(4 * colour + 5); }
// A sample starts at 4 * colour + 24 and its block is one cell further: colour 7 starts at 52,
// block at 53.
uint8_t BackgroundMiddle(uint8_t colour) { return (uint8_t)(4 * colour + 25); }

void PutCell(uint8_t column0, int row, uint8_t attribute, uint8_t c) {
    PutText(column0, (uint8_t)(row - 1), attribute, StringRef{&c, 1});
}

// Shows the value line in the chosen colours and gives the value.
uint8_t ShowColourValue(uint8_t foreground, uint8_t background) {
    // Background 1 and foreground 14 give 1 * 16 + 14 = 30, hex 1E; a background up to 7 keeps bit
    // 7 clear.
    uint8_t value = (uint8_t)(background * 16 + foreground);
    uint8_t attribute = CurrentAttribute;
    CurrentAttribute = value;
    String line;
    line.Assign("Aktuelle Farbeinstellung hat den Wert: $"_cp);
    line.Append(FormatHex(value, 2));
    WriteCentred(ValueRow, line);
    CurrentAttribute = attribute;
    return value;
}

void DrawPicker() {
    SetTextColour(White);
    SetBackColour(Black);
    ClearWindow();
    WriteCentred(18, "--Textfarben--"_cp);
    WriteCentred(21, "--Texthintergrundfarben--"_cp);
    for (uint8_t i = 0; i < 16; ++i) PutText((uint8_t)(4 * i + 4), ForegroundRow - 1, i, "-█-"_cp);
    // The block is drawn in text colour i on black, so it shows the background colour itself.
    for (uint8_t i = 0; i < 8; ++i) PutText((uint8_t)(4 * i + 24), BackgroundRow - 1, i, "=█="_cp);
    WriteCentred(23, "Cursortasten um Farben auszuwählen, ENTER/ESC für Ende."_cp);
}

}  // namespace

uint8_t PickColour(uint8_t attribute) {
    uint8_t remembered = CurrentAttribute;
    OpenWindow("Bitte Farbe auswählen"_cp, 3, 17, 77, 23);
    DrawPicker();

    uint8_t foreground = attribute & 0x0F;
    uint8_t background = (attribute >> 4) & 0x07;
    uint8_t value;
    uint8_t key;
    do {
        value = ShowColourValue(foreground, background);
        PutCell(ForegroundMiddle(foreground), ForegroundRow, (uint8_t)(foreground + Blink), ChoiceMark);
        PutCell(BackgroundMiddle(background), BackgroundRow, (uint8_t)(background + Blink), ChoiceMark);
        key = WaitKey();
        // The marks must go before the switch changes the colours, since their columns are
        // computed from them; later, the old marks would stay on screen.
        PutCell(ForegroundMiddle(foreground), ForegroundRow, foreground, SampleBlock);
        PutCell(BackgroundMiddle(background), BackgroundRow, background, SampleBlock);
        switch (key) {
            case KeyLeft:
            case '4':
                // Adding 15 steps back by one without going negative: 0 becomes 15.
                foreground = (uint8_t)((foreground + 15) % 16);
                break;
            case KeyRight:
            case '6':
                foreground = (uint8_t)((foreground + 1) % 16);
                break;
            case KeyUp:
            case '8':
                background = (uint8_t)((background + 7) % 8);
                break;
            case KeyDown:
            case '2':
                background = (uint8_t)((background + 1) % 8);
                break;
            case KeyEnter:
            case KeyEscape:
                // Neither key changes a colour, so the value computed at the top of this round is
                // still right to return.
                break;
            default:
                Tone(440);
                Pause(30);
                Silence();
        }
    } while (key != KeyEnter && key != KeyEscape);

    CloseWindow();
    CurrentAttribute = remembered;
    return value;
}
