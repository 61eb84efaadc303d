#include "toolkit/window_stack.h"

#include "toolkit/console.h"
#include "platform/core/backend.h"
#include "platform/core/exit_path.h"
#include "platform/core/heap.h"
#include "platform/core/pc_colours.h"
#include "platform/core/timing.h"
#include "platform/core/video_adapter.h"

TextWindow* WindowTable = nullptr;
uint8_t WindowCount = 0;
uint16_t* SaveBuffer = nullptr;
uint16_t BufferFill = 0;
bool IsMonochrome = false;
uint16_t VideoSegment;  // zero until ResetWindows

namespace {

constexpr uint8_t FrameAttribute = ColourAttribute(LightGreen, Black);
constexpr uint8_t TitleAttribute = ColourAttribute(Black, LightGrey);
// Double-line frame characters: left corner or side, edge, right corner or side.
constexpr uint8_t TopEdge[] = {201, 205, 187};
constexpr uint8_t SideEdges[] = {186, 0, 186};
constexpr uint8_t BottomEdge[] = {200, 205, 188};

// The saved block of a window: a run of cells from its left column on each
// row from its top down, reaching two columns and two rows past what it
// covers. A run passing column 80 goes on into the next row.
int BlockWidth(const TextWindow& w) { return w.Right - w.Left + 3; }
int BlockHeight(const TextWindow& w) { return w.Bottom - w.Top + 3; }

// Copies the saved block, top run first, into SaveBuffer from the window's
// SavePosition on, or back from there into the cells.
void CopyBlock(const TextWindow& w, bool restore) {
    uint16_t* saved = SaveBuffer + w.SavePosition;
    for (int row = w.Top; row < w.Bottom + 3; ++row) {
        for (int column = w.Left; column < w.Right + 3; ++column, ++saved) {
            uint16_t& cell = VideoCell((row - 1) * ScreenColumns + column - 1);
            if (restore)
                cell = *saved;
            else
                *saved = cell;
        }
    }
}

// The texts of the window faults, by code from 1 on, one after the other,
// each behind its length: one block of bytes, no table of pointers.
constexpr StringRef ErrorText[] = {
    "Zuviele Fenster geöffnet"_cp,
    "Fenster-Bufferüberlauf"_cp,
    "Falsche Koordinaten des Fensters"_cp,
    "Überschrift des Fensters zu lang"_cp,
};
constexpr unsigned ErrorTextBytes() {
    unsigned n = 0;
    for (StringRef t : ErrorText) n += 1 + t.len;
    return n;
}
struct ChainedTexts {
    uint8_t bytes[ErrorTextBytes()];
};
constexpr ChainedTexts ErrorTexts = [] {
    ChainedTexts c{};
    unsigned at = 0;
    for (StringRef t : ErrorText) {
        c.bytes[at++] = t.len;
        for (unsigned i = 0; i < t.len; ++i) c.bytes[at++] = t.ch[i];
    }
    return c;
}();

}  // namespace

void WindowStackStart() {
    SaveBuffer = (uint16_t*)HeapGet(SaveBufferCells * 2 + 2);
    WindowTable = (TextWindow*)HeapGet((MaxWindows + 1) * sizeof(TextWindow));
    BufferFill = 0;
    ResetWindows();
}

void ResetWindows() {
    WindowCount = 0;
    TextWindow& screen = WindowTable[0];
    screen.Left = 0;
    screen.Top = 0;
    screen.Right = ScreenColumns + 1;
    screen.Bottom = (uint8_t)(ScreenHeight + 1);
    screen.HasShadow = false;
    screen.SavePosition = 0;
    screen.CursorColumn = (uint8_t)CursorColumn();
    screen.CursorRow = (uint8_t)CursorRow();
    screen.SavedWindowMin = WindowMin;
    screen.SavedWindowMax = WindowMax;
    IsMonochrome = BiosVideoMode() == 7;
    VideoSegment = IsMonochrome ? 0xB000 : 0xB800;
}

void OpenWindow(StringRef title, int x1, int y1, int x2, int y2) {
    if (title.len > x2 - x1) WindowError(TitleTooLong);
    if (x2 - x1 < 4 || y2 - y1 < 2 || (unsigned)x1 > 80 || (unsigned)(x2 - 2) > 80 || (unsigned)y1 > 25 ||
        (unsigned)(y2 - 2) > 25)
        WindowError(BadCoordinates);

    uint8_t cursorColumn = (uint8_t)CursorColumn();
    uint8_t cursorRow = (uint8_t)CursorRow();
    uint16_t outerMin = WindowMin, outerMax = WindowMax;
    SetTextWindow(1, 1, ScreenColumns, ScreenHeight);

    if (WindowCount == MaxWindows) WindowError(TooManyWindows);
    TextWindow& w = WindowTable[++WindowCount];

    bool shadow = x2 < ScreenColumns && y2 < ScreenRows;
    w.Left = (uint8_t)x1;
    w.Top = (uint8_t)y1;
    w.Right = (uint8_t)(shadow ? x2 + 2 : x2);
    w.Bottom = (uint8_t)(shadow ? y2 + 1 : y2);
    int width = BlockWidth(w), height = BlockHeight(w);
    if (width * height > SaveBufferCells - BufferFill) WindowError(BufferOverflow);

    w.HasShadow = shadow;
    w.SavePosition = BufferFill;
    w.SavedWindowMin = outerMin;
    w.SavedWindowMax = outerMax;
    WindowTable[WindowCount - 1].CursorColumn = cursorColumn;
    WindowTable[WindowCount - 1].CursorRow = cursorRow;

    CopyBlock(w, false);
    BufferFill = (uint16_t)(BufferFill + width * height);

    if (shadow) {
        for (int row = y1 + 1; row <= y2; ++row) {
            ShadeCell(x2 + 2, row);
            ShadeCell(x2 + 1, row);
        }
        for (int column = x1 + 2; column <= x2 + 2; ++column) ShadeCell(column, y2 + 1);
    }

    // The frame row by row: corners and edge on the top and bottom rows, the
    // two sides on the rows between. A left column of 0 is the range-check
    // fault, as for any other text at a column before the first.
    if (!x1) RangeCheckFault();
    for (int row = y1; row <= y2; ++row) {
        const uint8_t* c = row == y1 ? TopEdge : row == y2 ? BottomEdge : SideEdges;
        for (int column = x1; column <= x2; ++column) {
            uint8_t ch = column == x1 ? c[0] : column == x2 ? c[2] : c[1];
            if (ch) VideoCell((row - 1) * ScreenColumns + column - 1) = FrameAttribute << 8 | ch;
        }
    }

    String heading;
    heading.len = (uint8_t)(title.len + 2);
    heading.ch[0] = heading.ch[title.len + 1] = ' ';
    for (unsigned i = 0; i < title.len; ++i) heading.ch[i + 1] = title.ch[i];
    PutText(x1 + (x2 - 2 - x1) / 2 - heading.len / 2 + 1, y1 - 1, TitleAttribute, heading);

    SetTextWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    ClearWindow();
    OpenSound();
}

void CloseWindow() {
    if (WindowCount == 0) return;
    const TextWindow& w = WindowTable[WindowCount];
    CopyBlock(w, true);
    BufferFill = w.SavePosition;
    --WindowCount;
    WindowMin = w.SavedWindowMin;
    WindowMax = w.SavedWindowMax;
    const TextWindow& below = WindowTable[WindowCount];
    MoveCursor(below.CursorColumn, below.CursorRow);
    BackendPageTouched();
    CloseSound();
}

void SaveScreen(ScreenSnapshot& s) {
    ResetWindows();
    s.Attribute = CurrentAttribute;
    s.CursorColumn = (uint8_t)CursorColumn();
    s.CursorRow = (uint8_t)CursorRow();
    s.WindowMin = WindowMin;
    s.WindowMax = WindowMax;
    for (int i = 0; i < ScreenHeight * ScreenColumns; ++i) s.Cells[i] = VideoMemory[i];
}

void RestoreScreen(const ScreenSnapshot& s) {
    ResetWindows();
    CurrentAttribute = s.Attribute;
    WindowMin = s.WindowMin;
    WindowMax = s.WindowMax;
    MoveCursor(s.CursorColumn, s.CursorRow);
    for (int i = 0; i < ScreenHeight * ScreenColumns; ++i) VideoMemory[i] = s.Cells[i];
    BackendPageTouched();
}

void PutText(int column0, int row0, uint8_t attribute, StringRef text) {
    // The position is a byte each: anything else is a caller's fault, most
    // often a 1-based column or row of 0.
    if ((unsigned)column0 > 255 || (unsigned)row0 > 255) RangeCheckFault();
    if (text.len == 0) return;
    int at = row0 * ScreenColumns + column0;
    for (unsigned i = 0; i < text.len; ++i) VideoCell(at + (int)i) = (uint16_t)(attribute << 8 | text.ch[i]);
    BackendPageTouched();
}

void ShadeCell(int column, int row) {
    uint16_t& cell = VideoCell((row - 1) * ScreenColumns + column - 1);
    uint8_t a = (uint8_t)(cell >> 8);
    if (IsMonochrome)
        a = (a & 0x77) == 0x70 ? 0x00 : 0x70;
    else
        a = (a & 0x70) ? (a & 0x07) : 0x70;
    cell = (uint16_t)(a << 8 | (cell & 0xFF));
}

// Four short falling clicks, each frequency about the one before divided by 1.6.
// Not inlined into OpenWindow (the packed images are smaller).
__attribute__((noinline)) void OpenSound() {
    static constexpr uint16_t Clicks[] = {14080, 8799, 5499, 3436};
    for (uint16_t hz : Clicks) {
        Tone(hz);
        Pause(1);
    }
    Silence();
}

// Ten clicks falling from 8800 Hz to 880 Hz in steps of 880 Hz.
void CloseSound() {
    for (unsigned n = 10; n >= 1; --n) {
        Tone(n * 880);
        Pause(1);
    }
    Silence();
}

void WindowError(WindowErrorCode code) {
    const uint8_t* text = ErrorTexts.bytes;
    for (int i = 1; i < code; ++i) text += *text + 1;
    CurrentAttribute = 0x0F;
    SetTextWindow(1, 1, ScreenColumns, ScreenRows);
    ClearWindow();
    WriteText("Programm interner Fehler!"_cp);
    EndLine();
    WriteText("Fenster-Fehler ==> "_cp);
    WriteText(StringRef{text + 1, *text});
    EndLine();
    WriteText("Programm angehalten ..."_cp);
    EndLine();
    ExitProgram(code);
}
