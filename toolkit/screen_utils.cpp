#include "toolkit/screen_utils.h"

#include "toolkit/console.h"
#include "platform/core/pc_colours.h"
#include "platform/core/timing.h"
#include "platform/core/video_adapter.h"
#include "toolkit/string_utils.h"
#include "toolkit/window_stack.h"

namespace {

bool MonochromeMode() { return CurrentVideoMode() == 7; }

// A character with the current attribute straight into the cell memory.
void PokeChar(int column, int row, uint8_t c) {
    VideoCell((row - 1) * ScreenColumns + column - 1) = (uint16_t)(CurrentAttribute << 8 | c);
}

void WriteRepeated(uint8_t c, int count) {
    for (int i = 0; i < count; ++i) WriteChar(c);
}

}  // namespace

void SetTextColour(uint8_t colour) {
    colour &= 0x0F;
    if (colour != Black && MonochromeMode()) colour = White;
    CurrentAttribute = (uint8_t)((CurrentAttribute & 0x70) | colour);
}

void SetBackColour(uint8_t colour) {
    colour &= 0x07;
    if (colour != LightGrey && MonochromeMode()) colour = Black;
    CurrentAttribute = (uint8_t)((CurrentAttribute & 0x8F) | colour << 4);
}

// A text wider than the row starts at its left edge and is cut at its end.
void WriteCentred(int row, StringRef text) {
    if (text.len > ScreenColumns) text.len = ScreenColumns;
    PutText((ScreenColumns - text.len) / 2, row - 1, CurrentAttribute, text);
}

// The top and bottom edges go through the cursor (relative to the current
// text window), the sides and the bottom-left corner straight into the cells.
void DrawBox(int x1, int y1, int x2, int y2) {
    if (y2 <= y1 || x2 < x1) return;
    MoveCursor(x1, y1);
    WriteChar(201);
    MoveCursor(x1 + 1, y1);
    WriteRepeated(205, x2 - x1 - 1);
    MoveCursor(x2, y1);
    WriteChar(187);
    for (int row = y1 + 1; row < y2; ++row) {
        PokeChar(x1, row, 186);
        PokeChar(x2, row, 186);
    }
    PokeChar(x1, y2, 200);
    MoveCursor(x1 + 1, y2);
    WriteRepeated(205, x2 - x1 - 1);
    MoveCursor(x2, y2);
    WriteChar(188);
}

void ClearBlock(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    String blanks;
    int width = x2 - x1 + 1;
    blanks.len = (uint8_t)(width < 0 ? 0 : width > 255 ? 255 : width);
    for (unsigned i = 0; i < blanks.len; ++i) blanks.ch[i] = ' ';
    for (int row = y1; row <= y2; ++row) PutText(x1 - 1, row - 1, CurrentAttribute, blanks);
}

uint8_t AskYesNo() {
    int x = CursorColumn(), y = CursorRow();
    uint8_t answer;
    for (;;) {
        MoveCursor(x, y);
        WriteText("J/N [ ]"_cp);
        MoveCursor(x + 5, y);
        answer = UpCaseChar(ReadKey());
        WriteChar(answer);
        if (answer == 'J' || answer == 'N') return answer;
        Tone(440);
        Pause(50);
        Silence();
    }
}

void AlarmBeep() {
    Pause(300);
    static constexpr uint16_t Notes[] = {1760, 880, 1760};
    for (uint16_t hz : Notes) {
        Tone(hz);
        Pause(120);
    }
    Silence();
}
