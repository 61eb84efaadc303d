#include "viewer/page_layout.h"

#include "viewer/navigation.h"
#include "viewer/viewer_state.h"
#include "platform/core/backend.h"
#include "platform/core/pc_colours.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"
#include "toolkit/window_stack.h"

// One copy for both callers (the packed images are smaller).
__attribute__((noinline)) uint8_t BarColour() { return VideoSegment == 0xB800 ? Viewer.HelpLineColour : ColourAttribute(Black, LightGrey); }

namespace {

constexpr int MinTerminalRows = 24;

// The page's height in rows: the terminal's, within what the page can have.
int FittedRows() {
    int rows = BackendFitRows();
    return rows < MinTerminalRows ? ScreenRows : rows > MaxScreenRows ? MaxScreenRows : rows;
}

}  // namespace

// Drawing the key line again costs nothing when it stands: only changed
// cells reach the terminal.
void FitPageToTerminal() {
    int rows = FittedRows();
    BiosSetPageRows(rows);
    Viewer.PageRows = rows - 2;
    WideBars = true;
    WindowMin = 0;  // the whole page is the text window
    WindowMax = (uint16_t)((rows - 1) << 8 | (ScreenColumns - 1));
    // The key line, its 76 characters and the rest of the row in the bar colour.
    PutText(0, rows - 1, BarColour(),
            "  F1 = Hilfe │ HOME = Anfang │ END = Ende │ BILD ↓↑ = Seite ↓↑ │ ESC = Quit.    "_cp);
    ScrollDown(0);
}

void DrawLineBox(int x1, int y1, int x2, int y2) {
    if (y2 <= y1 || x2 < x1) return;
    // Left corner or side, edge, right corner or side of each row.
    static constexpr uint8_t Top[] = {0xDA, 0xC4, 0xBF}, Side[] = {0xB3, 0, 0xB3}, Bottom[] = {0xC0, 0xC4, 0xD9};
    for (int row = y1; row <= y2; ++row) {
        const uint8_t* c = row == y1 ? Top : row == y2 ? Bottom : Side;
        MoveCursor(x1, row);
        WriteChar(c[0]);
        if (c[1])
            for (int x = x1 + 1; x < x2; ++x) WriteChar(c[1]);
        MoveCursor(x2, row);
        WriteChar(c[2]);
    }
}

void ShowMessageBox(StringRef text, int row) {
    if (text.len > 70) text.len = 70;
    int length = text.len;
    uint8_t kept = CurrentAttribute;
    int left = (78 - length) / 2, right = length / 2 + 42;
    CurrentAttribute = (uint8_t)((CurrentAttribute & 0x70) | 0x0F);
    uint16_t windowMin = WindowMin, windowMax = WindowMax;
    SetTextWindow(left, row - 1, right, row + 1);
    ClearWindow();
    WindowMin = windowMin;
    WindowMax = windowMax;
    WriteCentred(row, text);
    CurrentAttribute = (uint8_t)((CurrentAttribute & 0x70) | LightCyan);
    DrawLineBox(left, row - 1, right, row + 1);
    CurrentAttribute = kept;
}
