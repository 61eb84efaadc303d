/*
 * Puts text into the video page's cells and reads keys, keeping both within a text window. Its
 * public calls take 1-based window positions, while the cells and the BIOS cursor count from 0 on
 * the whole page. Written text passes through PutChar, which acts on control codes and gives the
 * rest to ShowChar; NextRow moves down or scrolls. The cursor lives in the BIOS layer and is read
 * back for each step, so no copy can go stale. Functions that change the page end with
 * BackendPageTouched, which the internal helpers leave to their callers. ConsoleStart must run
 * first.
 */
#include "toolkit/console.h"
#include "platform/core/backend.h"
#include "platform/core/bios_keyboard.h"
#include "platform/core/exit_path.h"
#include "platform/core/key_codes.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/video_adapter.h"

// The console's state is zero until ConsoleStart sets it: no initialised
// data in the Viewer's image, and nothing written often beside its code.
uint8_t CurrentAttribute;
uint16_t WindowMin;
uint16_t WindowMax;
bool BreakHandling;

namespace {
uint8_t startAttribute;
int heldScanCode;  // second code of an extended key, not yet read (-1 none)

// The window's corners: calls where they are needed, all but the bottom
// row (the packed images are smaller so).
__attribute__((noinline)) int MinColumn() { return WindowMin & 0xFF; }
__attribute__((noinline)) int MinRow() { return WindowMin >> 8; }
__attribute__((noinline)) int MaxColumn() { return WindowMax & 0xFF; }
int MaxRow() { return WindowMax >> 8; }

// The attribute sits in the high byte: 0x1E gives 0x1E20, so cleared cells take the current
// background.
uint16_t Blank() { return (uint16_t)(CurrentAttribute << 8 | ' '); }

// The start is a cell index on the whole page, not in the window. The count isn't clipped, so
// callers must keep it within the row.
void FillCells(int from, int count) {
    uint16_t blank = Blank();
    for (int i = 0; i < count; ++i) VideoCell(from + i) = blank;
}

// Scrolls the text window up by one row and blanks its bottom row.
// Inlined into NextRow, its one caller (the packed images are smaller).
__attribute__((always_inline)) inline void ScrollUp() {
    int width = MaxColumn() - MinColumn() + 1;
    // Top to bottom, so each row is copied before it is overwritten. A window one row high skips
    // the loop and is just blanked.
    for (int row = MinRow(); row < MaxRow(); ++row) {
        uint16_t* to = &VideoCell(row * ScreenColumns + MinColumn());
        const uint16_t* from = &VideoCell((row + 1) * ScreenColumns + MinColumn());
        for (int i = 0; i < width; ++i) to[i] = from[i];
    }
    FillCells(MaxRow() * ScreenColumns + MinColumn(), width);
}

// The absolute cursor moves one row down; at the window's bottom the window scrolls.
void NextRow(int column) {
    // The column comes from the caller: code 10 keeps it, while a wrap or EndLine passes the left
    // edge.
    int row = BiosCursorRow() + 1;
    if (row > MaxRow()) {
        ScrollUp();
        row = MaxRow();
    }
    BiosSetCursorPosition((uint8_t)row, (uint8_t)column);
}

// A character in the cell under the cursor, which then moves on.
void ShowChar(uint8_t c, int column, int row) {
    VideoCell(row * ScreenColumns + column) = (uint16_t)(CurrentAttribute << 8 | c);
    // The wrap comes at once, not with the next character: filling the window's bottom right cell
    // already scrolls it.
    if (column + 1 > MaxColumn())
        NextRow(MinColumn());
    else
        BiosSetCursorPosition((uint8_t)row, (uint8_t)(column + 1));
}

void PutChar(uint8_t c) {
    int column = BiosCursorColumn();
    int row = BiosCursorRow();
    switch (c) {
        case 7:
            BackendBell();
            return;
        case 8:
            // Only the cursor moves; the character stays in its cell until overwritten.
            if (column > MinColumn()) BiosSetCursorPosition((uint8_t)row, (uint8_t)(column - 1));
            return;
        case 10:
            NextRow(column);
            return;
        case 13:
            BiosSetCursorPosition((uint8_t)row, (uint8_t)MinColumn());
            return;
        default:
            ShowChar(c, column, row);
    }
}
}  // namespace

void ConsoleStart() {
    BackendStart();
    MouseDriverStart(BackendMousePresent());
    KeyboardClear();
    // 0 would count as a held code: KeyWaiting would report a key and ReadKey would return 0
    // without asking the keyboard.
    heldScanCode = -1;
    BreakHandling = true;
    WindowMin = 0;
    WindowMax = (ScreenRows - 1) << 8 | (ScreenColumns - 1);
    // Taken from the cell under the cursor, so it must be read before anything here writes to the
    // page.
    startAttribute = (uint8_t)(VideoCell(BiosCursorRow() * ScreenColumns + BiosCursorColumn()) >> 8);
    CurrentAttribute = startAttribute;
}

uint8_t StartAttribute() { return startAttribute; }

void SetTextWindow(int x1, int y1, int x2, int y2) {
    // A refused window leaves the old one and the cursor as they were.
    if (x1 < 1 || x1 > x2 || x2 > ScreenColumns || y1 < 1 || y1 > y2 || y2 > ScreenHeight) return;
    // Corners are stored 0-based: 1, 1, 80, 25 gives WindowMin 0 and WindowMax 0x184F.
    WindowMin = (uint16_t)((y1 - 1) << 8 | (x1 - 1));
    WindowMax = (uint16_t)((y2 - 1) << 8 | (x2 - 1));
    BiosSetCursorPosition((uint8_t)(y1 - 1), (uint8_t)(x1 - 1));
}

void ClearWindow() {
    int width = MaxColumn() - MinColumn() + 1;
    for (int row = MinRow(); row <= MaxRow(); ++row) FillCells(row * ScreenColumns + MinColumn(), width);
    BiosSetCursorPosition((uint8_t)MinRow(), (uint8_t)MinColumn());
    BackendPageTouched();
}

void ClearToEndOfRow() {
    int column = BiosCursorColumn();
    if (column <= MaxColumn()) FillCells(BiosCursorRow() * ScreenColumns + column, MaxColumn() - column + 1);
    BackendPageTouched();
}

int CursorColumn() { return BiosCursorColumn() - MinColumn() + 1; }
int CursorRow() { return BiosCursorRow() - MinRow() + 1; }

void MoveCursor(int column, int row) {
    int x = MinColumn() + column - 1;
    int y = MinRow() + row - 1;
    // Checked as int, before the casts to uint8_t could wrap a bad position into a valid one.
    if (column < 1 || row < 1 || x > MaxColumn() || y > MaxRow()) return;
    BiosSetCursorPosition((uint8_t)y, (uint8_t)x);
}

void WriteChar(uint8_t c) {
    PutChar(c);
    BackendPageTouched();
}

void WriteText(StringRef s) {
    for (unsigned i = 0; i < s.len; ++i) PutChar(s.ch[i]);
    BackendPageTouched();
}

void WriteName(StringRef s) {
    for (unsigned i = 0; i < s.len; ++i) ShowChar(s.ch[i], BiosCursorColumn(), BiosCursorRow());
    BackendPageTouched();
}

void WriteNumber(long value) {
    uint8_t digits[24];
    unsigned n = 0;
    // Negated as unsigned, because the lowest long has no positive counterpart.
    unsigned long v = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
    do {
        // Digits arrive lowest first and are printed backwards: -305 stores 5, 0, 3. The loop runs
        // once even for 0, which prints "0".
        digits[n++] = (uint8_t)('0' + v % 10);
        v /= 10;
    } while (v);
    if (value < 0) PutChar('-');
    while (n) PutChar(digits[--n]);
    BackendPageTouched();
}

void EndLine() {
    NextRow(MinColumn());
    BackendPageTouched();
}

void ReadLine(String& line) {
    constexpr unsigned MaxTyped = 126;
    line.len = 0;
    for (;;) {
        uint8_t c = ReadKey();
        if (c == 0) {
            ReadKey();  // an extended key means nothing here
        } else if (c == KeyEnter) {
            EndLine();
            return;
        } else if (c == KeyBackspace || c == KeyEscape) {
            // Backspace on an empty line erases nothing; ESC after three characters erases three.
            unsigned erase = c == KeyBackspace ? (line.len ? 1u : 0u) : line.len;
            for (unsigned i = 0; i < erase; ++i) {
                PutChar(8);
                PutChar(' ');
                PutChar(8);
            }
            line.len = (uint8_t)(line.len - erase);
            BackendPageTouched();
        } else if (c >= KeyBlank && line.len < MaxTyped) {
            line.ch[line.len++] = c;
            WriteChar(c);
        }
    }
}

bool KeyWaiting() { return heldScanCode >= 0 || KeyboardHasKey(); }

uint8_t ReadKey() {
    if (heldScanCode >= 0) {
        uint8_t scan = (uint8_t)heldScanCode;
        heldScanCode = -1;
        return scan;
    }
    uint16_t key = KeyboardReadKey();
    if (key == BreakKey && BreakHandling) {
        // Drops the type-ahead before the program ends.
        KeyboardClear();
        PutChar('^');
        PutChar('C');
        EndLine();
        ExitProgram(255);
    }
    uint8_t code = (uint8_t)(key & 0xFF);
    // A key word of 0x4800 returns 0 now and 0x48 at the next call.
    if (code == 0) heldScanCode = key >> 8;
    return code;
}

void Tone(unsigned hz) { BackendTone(hz); }
void Silence() { BackendTone(0); }

void SetColourTextMode() {
    BiosSetTextMode();
    // The window and attribute are this layer's own state, so they are reset along with the mode;
    // a held key code stays.
    WindowMin = 0;
    WindowMax = (ScreenRows - 1) << 8 | (ScreenColumns - 1);
    CurrentAttribute = startAttribute;
    BackendPageTouched();
}

uint8_t CurrentVideoMode() { return BiosVideoMode(); }
