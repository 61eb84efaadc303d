// The console backend of the Windows Viewer: backend.h on the Windows
// console (kernel32 only).
//
// The console is taken over lazily, as the terminal backend takes a terminal:
// at the first moment something must really be shown (a key is awaited or a
// pause begins). Then a screen buffer of the program's own is made active,
// the size of the console's window, and the input mode becomes window and
// mouse events without line editing, echo, Ctrl-C processing or quick-edit
// (which would take the mouse for marking text). On every way out the
// previous buffer is active again and the input mode as it was; the cursor
// was only ever moved in the program's own buffer. A program that only
// prints and ends (the parameter notice) never switches buffers.
//
// Display: the page is written with WriteConsoleOutputW, each cell's code
// page 437 character as its Unicode glyph and its attribute as the console's
// (the PC's colour bits are the console's; blinking it has not, so bit 7
// stays off). Only the rows that changed since the last frame are written.
// A page fitted to the window (BackendFitRows) fills its height, and its bars
// reach across a wider window. A window of fewer than 80 columns or 24 rows
// gets the request to enlarge it instead. A change of the window's size
// (a window-size event, or a size found changed before a wait) gives a
// program that fits its page ResizeKey, and nothing is drawn before it waits
// again.
//
// Input: key events from ReadConsoleInputW as BIOS key words
// (console_keys.h), Ctrl-C among them as the break key; mouse events to the
// mouse driver (buttons, the cell, the wheel one row per notch of 120, each
// notch on its own, the rest of a finer wheel's turn kept for the next).
// Ctrl-Break, closing the window, logging off and shutting down reach the
// console control handler, on a thread of its own, which puts the console
// back and ends the program with 255. When standard input is no console but standard output is one,
// keys come from the console itself (CONIN$); without any console input the
// program gets the break key once, and waiting again ends it with 255.
//
// Tones sound through Beep, which plays the pause that follows the tone.
//
// At the end the rows of the page down to the cursor go to standard output,
// as on the other systems (as plain text, with CR LF). When the console was
// made for this program alone (started by a double click: the console's
// process list holds only this program and it has a window) and something
// was written, the program waits for a key before it ends, so that the
// message can be read before the window closes.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/core/backend.h"
#include "platform/core/bios_keyboard.h"
#include "platform/core/cp437.h"
#include "platform/core/exit_path.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/video_adapter.h"
#include "platform/windows/console_alone.h"
#include "platform/windows/console_keys.h"

namespace {

constexpr int MinRows = 24;
constexpr unsigned WheelNotch = 120;  // WHEEL_DELTA
constexpr unsigned MaxColumns = 256;  // a frame wider than this shows its left part
constexpr unsigned InputRecords = 64;
constexpr int BreakCode = 255;
constexpr unsigned BellToneMs = 100;
// The blanks inside "80 × 24" do not break (U+00A0).
constexpr wchar_t Enlarge[] = L"Bitte das Terminal auf mindestens 80\u00A0×\u00A024 Zeichen vergrößern.";

HANDLE out, in, screen;
bool outputConsole, inputConsole, fitting, tooSmall, inputEnded, breakGiven;
volatile bool active;  // the program's buffer is active, the input mode changed
bool layoutPending;
DWORD originalInputMode;
WORD consoleAttribute;  // the console's own colours, for what lies beside the page
COORD shownSize;        // the window's size at the last drawing, 0 × 0 before
COORD layoutSize;       // the window's size that the program's page was fitted to
unsigned toneHz;
bool toneSounded;       // Beep has played the tone (or, under wine, rung the bell)
int wheelRest;          // a finer wheel's turn short of a notch
int wheelNotches;       // notches not yet handed to the mouse driver, down positive
// What ReadConsoleInputW gave and the backend has not taken yet: behind a
// wheel notch the records wait until the program has seen the notch.
INPUT_RECORD records[InputRecords];
DWORD recordCount, recordNext;
// What the console shows of the program's buffer, and the frame being made.
CHAR_INFO shown[MaxScreenRows * MaxColumns], frame[MaxScreenRows * MaxColumns];
int cursorShown = -1;  // row << 8 | column of the cursor shown, -1 hidden
// The page's text at the end, in UTF-16 and, for a file or a pipe, UTF-8.
wchar_t pageText[MaxScreenRows * (ScreenColumns + 2)];
char pageBytes[3 * sizeof pageText / sizeof *pageText];

COORD WindowSize(HANDLE buffer) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(buffer, &info)) return COORD{0, 0};
    return COORD{(SHORT)(info.srWindow.Right - info.srWindow.Left + 1), (SHORT)(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

bool SameSize(COORD a, COORD b) { return a.X == b.X && a.Y == b.Y; }

// A window of the program's buffer that shows only a text from its top
// left on, in the console's colours.
void ShowText(const wchar_t* text, COORD size) {
    int cells = size.X * size.Y < (int)(sizeof frame / sizeof *frame) ? size.X * size.Y : 0;
    for (int i = 0; i < cells; ++i) {
        frame[i].Char.UnicodeChar = *text ? *text++ : L' ';
        frame[i].Attributes = consoleAttribute;
    }
    SMALL_RECT area{0, 0, (SHORT)(size.X - 1), (SHORT)(size.Y - 1)};
    WriteConsoleOutputW(screen, frame, size, COORD{0, 0}, &area);
}

// The program's buffer is left blank, with the cursor shown at its top
// left: wine's console in a terminal has no second screen and leaves on it
// what was drawn last (on Windows the previous buffer comes back as it was).
void RestoreConsole() {
    if (!active) return;
    active = false;
    ShowText(L"", WindowSize(screen));
    CONSOLE_CURSOR_INFO cursor{25, TRUE};
    SetConsoleCursorInfo(screen, &cursor);
    SetConsoleCursorPosition(screen, COORD{0, 0});
    SetConsoleActiveScreenBuffer(out);
    SetConsoleMode(in, originalInputMode);
}

// Ctrl-Break (and Ctrl-C where the console still makes it a signal), the
// window closed, the session ending: the console goes back as it was found
// and the program ends with the code of a break, here on the handler's
// thread, as the system would end it once the handler returns. Before the
// console is taken, the system's own handling ends the program.
BOOL WINAPI OnControl(DWORD) {
    if (!active) return FALSE;
    RestoreConsole();
    ExitProcess(BreakCode);
}

void TakeConsole() {
    if (active || !outputConsole) return;
    if (!screen)
        screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE) {
        screen = nullptr;
        return;
    }
    active = true;
    SetConsoleActiveScreenBuffer(screen);
    if (inputConsole) SetConsoleMode(in, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
    shownSize = COORD{0, 0};
}

// The glyph and the console's attribute of a cell.
CHAR_INFO ConsoleCell(uint16_t cell) {
    CHAR_INFO c;
    c.Char.UnicodeChar = (wchar_t)Cp437GlyphOf((uint8_t)cell);
    c.Attributes = (WORD)(cell >> 8 & 0x7F);
    return c;
}

// A cell that shows nothing at the end of a row: a blank (0, 32 or 255).
bool Blank(uint16_t cell) {
    uint8_t c = (uint8_t)cell;
    return c == 0 || c == ' ' || c == 255;
}

bool SameCell(CHAR_INFO a, CHAR_INFO b) { return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes; }

void ShowCursor(int row, int column) {
    int now = row < ScreenHeight ? row << 8 | column : -1;
    if (now == cursorShown) return;
    cursorShown = now;
    // The BIOS shape's scan lines of 8 as the console's percentage of the cell.
    int lines = BiosCursorLastLine() - BiosCursorFirstLine() + 1;
    CONSOLE_CURSOR_INFO info{(DWORD)(lines >= 7 ? 100 : 25), now >= 0};
    SetConsoleCursorInfo(screen, &info);
    if (now >= 0) SetConsoleCursorPosition(screen, COORD{(SHORT)column, (SHORT)row});
}

void Render() {
    if (!active) return;
    COORD size = WindowSize(screen);
    if (!SameSize(size, shownSize)) {
        shownSize = size;
        // A buffer the size of the window: no scroll bars, nothing beside it.
        SetConsoleScreenBufferSize(screen, size);
        for (CHAR_INFO& c : shown) c.Attributes = 0xFFFF;  // every row written afresh
        cursorShown = -2;
        tooSmall = size.Y < MinRows || size.X < ScreenColumns;
        if (tooSmall) ShowText(Enlarge, size);
    }
    if (tooSmall) return;
    // A page taller than the window (the search prompt keeps its layout
    // until it ends) shows its bottom rows.
    int rows = size.Y < ScreenHeight ? size.Y : ScreenHeight;
    int hidden = fitting ? ScreenHeight - rows : 0;
    int columns = size.X < (SHORT)MaxColumns ? size.X : (int)MaxColumns;
    int first = rows, last = -1;
    for (int row = 0; row < rows; ++row) {
        const uint16_t* cells = VideoMemory + (row + hidden) * ScreenColumns;
        CHAR_INFO* line = frame + row * columns;
        for (int c = 0; c < ScreenColumns; ++c) line[c] = ConsoleCell(cells[c]);
        // The bars go on to the right edge, blank in their last cell's colour.
        bool bar = WideBars && (row + hidden == 0 || row + hidden == ScreenHeight - 1);
        CHAR_INFO blank = ConsoleCell(bar ? (uint16_t)((cells[ScreenColumns - 1] & 0xFF00) | ' ') : BlankCell);
        if (!bar) blank.Attributes = consoleAttribute;
        for (int c = ScreenColumns; c < columns; ++c) line[c] = blank;
        for (int c = 0; c < columns; ++c)
            if (!SameCell(line[c], shown[row * columns + c])) {
                if (row < first) first = row;
                last = row;
                break;
            }
    }
    if (last >= first) {
        SMALL_RECT area{0, (SHORT)first, (SHORT)(columns - 1), (SHORT)last};
        WriteConsoleOutputW(screen, frame, COORD{(SHORT)columns, (SHORT)rows}, COORD{0, (SHORT)first}, &area);
        for (int i = first * columns; i < (last + 1) * columns; ++i) shown[i] = frame[i];
    }
    ShowCursor(BiosCursorRow() - hidden, BiosCursorColumn());
}

// A program that fits its page lays it out afresh at a new size before
// anything is drawn.
bool ResizeFirst() {
    if (!fitting || !active) return false;
    COORD size = WindowSize(screen);
    if (SameSize(size, layoutSize)) return false;
    layoutSize = size;
    layoutPending = true;
    KeyboardPush(ResizeKey);
    return true;
}

void TakeMouse(const MOUSE_EVENT_RECORD& m) {
    // The wheel turns the page (one that tilts is left alone: the page
    // has no columns to move to).
    if (m.dwEventFlags & MOUSE_WHEELED) {
        // Forward (away from the user) is positive: up is the negative
        // direction of the driver's rows.
        wheelRest += (SHORT)HIWORD(m.dwButtonState);
        int notches = wheelRest / (int)WheelNotch;
        wheelRest -= notches * (int)WheelNotch;
        wheelNotches -= notches;
        return;
    }
    if (m.dwEventFlags & MOUSE_HWHEELED) return;
    MouseMovedToCell(m.dwMousePosition.X, m.dwMousePosition.Y);
    // The console's button bits are the driver's: left 1, right 2, middle 4.
    MouseSetButtons((uint8_t)(m.dwButtonState & 7));
}

// A wheel notch goes to the mouse driver once the program has read the
// motion before it: each notch turns the page by one row of its own, however
// many come at once (wine's console window gives a quick turn of the wheel
// as a burst of events), and what came behind them comes after them. Whether
// one was handed on.
bool HandOnWheelNotch() {
    if (!wheelNotches || MouseMotionWaits()) return false;
    int step = wheelNotches > 0 ? 1 : -1;
    MouseAddMotion(0, step * MouseUnitsPerCell);
    wheelNotches -= step;
    return true;
}

// Takes what waits in the console's input (only while no key waits, so
// that the keyboard buffer always has room, and no wheel notch); true when
// a key or the mouse came.
bool TakeInput() {
    if (!KeyboardEmpty() || wheelNotches) return false;
    if (recordNext == recordCount) {
        recordNext = recordCount = 0;
        if (WaitForSingleObject(in, 0) != WAIT_OBJECT_0) return false;
        if (!ReadConsoleInputW(in, records, InputRecords, &recordCount)) {
            inputEnded = true;
            return false;
        }
    }
    bool delivered = false;
    while (!wheelNotches && recordNext < recordCount) {
        const INPUT_RECORD& r = records[recordNext++];
        if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown) {
            uint16_t key = ConsoleKeyWord(r.Event.KeyEvent.wVirtualKeyCode, r.Event.KeyEvent.uChar.UnicodeChar);
            for (WORD n = r.Event.KeyEvent.wRepeatCount; key && n; --n) {
                KeyboardPush(key);
                delivered = true;
            }
        } else if (r.EventType == MOUSE_EVENT) {
            TakeMouse(r.Event.MouseEvent);
            delivered = true;
        }
        // A window-size event only wakes the wait, which then compares the
        // window's size with the page's.
    }
    return HandOnWheelNotch() || delivered;
}

// The page rows down to the cursor, trailing blanks and empty rows at the
// end left out, as plain text: on the console in its own colours (which the
// notices of the Viewer have anyway), into a file or a pipe as UTF-8, with
// CR LF. Whether there were any.
bool WritePageRows() {
    int last = BiosCursorRow() < ScreenHeight ? BiosCursorRow() : ScreenHeight - 1;
    unsigned n = 0, end = 0;
    for (int row = 0; row <= last; ++row) {
        const uint16_t* cells = VideoMemory + row * ScreenColumns;
        int length = ScreenColumns;
        while (length && Blank(cells[length - 1])) --length;
        for (int c = 0; c < length; ++c) pageText[n++] = (wchar_t)Cp437GlyphOf((uint8_t)cells[c]);
        pageText[n++] = L'\r';
        pageText[n++] = L'\n';
        if (length) end = n;
    }
    DWORD written;
    if (outputConsole)
        WriteConsoleW(out, pageText, end, &written, nullptr);
    else
        WriteFile(out, pageBytes,
                  (DWORD)WideCharToMultiByte(CP_UTF8, 0, pageText, (int)end, pageBytes, sizeof pageBytes, nullptr, nullptr),
                  &written, nullptr);
    return end;
}

}  // namespace

void BackendStart() {
    out = GetStdHandle(STD_OUTPUT_HANDLE);
    in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    outputConsole = GetConsoleMode(out, &mode);
    // Keys from the console when standard input is redirected but the
    // output is a console, as pagers read them.
    if (outputConsole && !GetConsoleMode(in, &mode))
        in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
    inputConsole = GetConsoleMode(in, &originalInputMode);
    inputEnded = !inputConsole;
    CONSOLE_SCREEN_BUFFER_INFO info;
    consoleAttribute = outputConsole && GetConsoleScreenBufferInfo(out, &info) ? info.wAttributes : 0x07;
    SetConsoleCtrlHandler(OnControl, TRUE);
    VideoAdapterStart(3);
}

bool BackendMousePresent() { return outputConsole && inputConsole; }
bool BackendOutputIsTerminal() { return outputConsole; }

// The page is brought up to date when the program waits or pauses: the
// console itself shows it at once, and the Viewer's drawing between two
// waits is short.
void BackendPageTouched() {}

int BackendFitRows() {
    fitting = true;
    layoutSize = WindowSize(active ? screen : out);
    return layoutSize.Y;
}

void BackendWait(int timeoutMs) {
    if (ResizeFirst()) return;
    layoutPending = false;
    if (timeoutMs) TakeConsole();
    Render();
    // A tone sounds for the pause that follows it. Wine's Beep rings the
    // terminal's bell and returns at once: the pause then goes on below.
    if (toneHz && !toneSounded && timeoutMs > 0) {
        toneSounded = true;
        Beep(toneHz, (DWORD)timeoutMs);
        return;
    }
    // A program that waits for a key without a look at the mouse (a line
    // being typed) would never take the motion that waits, nor the notches
    // behind it: they go, and the keys behind them come.
    if (timeoutMs < 0 && MouseMotionWaits()) wheelNotches = 0;
    uint64_t start = GetTickCount64();
    for (;;) {
        if (inputEnded && timeoutMs < 0) {
            // Nothing can come any more: the break key once, then the end.
            if (breakGiven) ExitProgram(BreakCode);
            breakGiven = true;
            KeyboardPush(BreakKey);
            return;
        }
        if (HandOnWheelNotch() || TakeInput()) return;
        if (ResizeFirst()) return;
        DWORD waited = (DWORD)(GetTickCount64() - start);
        if (timeoutMs >= 0 && waited >= (DWORD)timeoutMs) return;
        DWORD rest = timeoutMs < 0 ? INFINITE : (DWORD)timeoutMs - waited;
        // While a key or a wheel notch waits, the console's input stays
        // where it is.
        if (inputEnded || !KeyboardEmpty() || wheelNotches)
            Sleep(rest);
        else
            WaitForSingleObject(in, rest);
    }
}

uint64_t BackendNowMs() { return GetTickCount64(); }

// A tone too short for the bell's 100 ms (a key click) gives way to the keys
// that wait, so that pasted text does not queue up behind its clicks: the
// pause ends before Beep is called.
bool BackendPauseYields(unsigned remainingMs) { return toneHz && remainingMs < BellToneMs && !KeyboardEmpty(); }

void BackendTone(unsigned hz) {
    toneSounded = toneSounded && hz == toneHz;
    toneHz = hz;
}

void BackendBell() { Beep(800, BellToneMs); }

void BackendEnd(int code) {
    RestoreConsole();
    if (WritePageRows() && code != BreakCode && outputConsole && ConsoleOfItsOwn()) WaitForKeyPress();
    ExitProcess((UINT)code);
}
