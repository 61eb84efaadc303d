/*
 * Plays the keyboard, mouse, clock, speaker and screen for a program that a test runs inside its
 * own process. The test calls Reset, makes its settings and scripts timed events, then Run starts
 * the program. Whenever the program waits, BackendWait moves a simulated clock to the next event
 * or the timeout and hands what is due to the keyboard buffer or the mouse driver. Run returns
 * when the program ends or waits for good with an empty script, and the test then reads the page,
 * tones and bells. All this state is file-wide, so one program runs at a time.
 */
#include "tests/support/memory_backend.h"

#include <csetjmp>
#include <deque>

#include "platform/core/backend.h"
#include "platform/core/bios_keyboard.h"
#include "platform/core/cp437.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/process.h"
#include "platform/core/video_adapter.h"

extern char** environ;

namespace memory {
namespace {

enum class EventKind { Key, Motion, Buttons, Resize };
// The time is in simulated milliseconds. For a key, a is the key word (scan code high, character
// low); otherwise it holds the horizontal motion, the buttons or the rows. Only motion uses b.
struct Event {
    uint64_t at;
    EventKind kind;
    int a, b;
};

// Kept in the order of the calls, not sorted by time. Only the front is examined, so an event set
// for 100 after one set for 500 is delivered at 500.
std::deque<Event> script;
uint64_t scriptTime = 0;
uint64_t clock = 0;
std::vector<ToneRecord> tones;
unsigned bells = 0;
bool monochrome = false;
bool mousePresent = false;
int terminalRows = ScreenRows;
bool fitting = false;  // the program follows the terminal's rows
std::vector<uint16_t> startCells;
int startColumn = 0, startRow = 0;
// Points to a local of Run, so it is valid only while Run is active; BackendEnd and BackendWait
// leave the program through it.
std::jmp_buf* runJump = nullptr;
ProgramEnd ending{0, false};
// UINT64_MAX means that no capture is wanted.
uint64_t captureTime = UINT64_MAX;
std::vector<uint16_t> captured;

void Add(EventKind kind, int a, int b = 0) { script.push_back(Event{scriptTime, kind, a, b}); }

// A length of UINT64_MAX marks a tone that still sounds. One begun at 200 and ended at 350 gets
// 150; a second call finds no open tone and changes nothing.
void EndTone() {
    if (!tones.empty() && tones.back().lengthMs == UINT64_MAX) tones.back().lengthMs = clock - tones.back().startMs;
}

// Hands every event that is due to the keyboard buffer and the mouse driver.
bool DeliverDue() {
    bool any = false;
    while (!script.empty() && script.front().at <= clock) {
        Event e = script.front();
        script.pop_front();
        any = true;
        switch (e.kind) {
            case EventKind::Key: KeyboardPush((uint16_t)e.a); break;
            case EventKind::Motion: MouseAddMotion(e.a, e.b); break;
            case EventKind::Buttons: MouseSetButtons((uint8_t)e.a); break;
            case EventKind::Resize:
                terminalRows = e.a;
                // The row count changes in any case, but only a program that has called
                // BackendFitRows is told of it by a key.
                if (fitting) KeyboardPush(ResizeKey);
                break;
        }
    }
    return any;
}

// The clock moves on; a capture due on the way sees the page as it stands.
void AdvanceClock(uint64_t to) {
    // The page cannot change while the program waits: on the way from 100 to 200, a capture set
    // for 150 copies what was drawn by 100.
    if (clock < captureTime && captureTime <= to) captured.assign(VideoMemory, VideoMemory + MaxPageCells);
    clock = to;
}

// Three bytes are enough for a 16-bit code: 0x2588 becomes E2 96 88.
std::string Utf8(uint16_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += (char)cp;
    } else if (cp < 0x800) {
        s += (char)(0xC0 | cp >> 6);
        s += (char)(0x80 | (cp & 0x3F));
    } else {
        s += (char)(0xE0 | cp >> 12);
        s += (char)(0x80 | ((cp >> 6) & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    }
    return s;
}

}  // namespace

// Belongs before the script and the settings, since it clears both. Run does not call it, so
// without it a second run goes on with the old clock, tones and leftover events. The captured page
// is filled with blanks so that it can be read even if no capture took place.
void Reset() {
    script.clear();
    scriptTime = 0;
    clock = 0;
    tones.clear();
    bells = 0;
    monochrome = false;
    mousePresent = false;
    startCells.clear();
    startColumn = startRow = 0;
    captureTime = UINT64_MAX;
    captured.assign(MaxPageCells, BlankCell);
    terminalRows = ScreenRows;
    fitting = false;
}

void SetMonochrome(bool mono) { monochrome = mono; }
void SetMousePresent(bool present) { mousePresent = present; }
void SetTerminalRows(int rows) { terminalRows = rows; }
void SetStartScreen(const std::vector<uint16_t>& cells, int cursorColumn, int cursorRow) {
    startCells = cells;
    startColumn = cursorColumn;
    startRow = cursorRow;
}

// Events added without a further At or After share one time and are delivered together, in order.
void At(uint64_t ms) { scriptTime = ms; }
void After(uint64_t ms) { scriptTime += ms; }
void Key(uint8_t code, uint8_t scan) { Add(EventKind::Key, scan << 8 | code); }
void Extended(uint8_t scan) { Add(EventKind::Key, scan << 8); }
void Enter() { Key(13, 0x1C); }
void Escape() { Key(27, 0x01); }
void Break() { Add(EventKind::Key, BreakKey); }
void MouseMotion(int horizontalUnits, int verticalUnits) { Add(EventKind::Motion, horizontalUnits, verticalUnits); }
void MouseButtons(uint8_t buttons) { Add(EventKind::Buttons, buttons); }
void Resize(int rows) { Add(EventKind::Resize, rows); }

// Decodes the UTF-8 by hand and scripts one key per character, all at the current script time. For
// C3 9F the first byte leaves 3 and the second adds 1F, giving 0xDF. Characters that code page 437
// lacks are left out.
void Text(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        uint32_t c = (uint8_t)utf8[i++];
        unsigned extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra) c &= (0x3Fu >> extra);
        for (unsigned k = 0; k < extra && i < utf8.size(); ++k) c = (c << 6) | ((uint8_t)utf8[i++] & 0x3F);
        int code = Cp437FromUnicode(c);
        if (code >= 0) Key((uint8_t)code);
    }
}

ProgramEnd Run(ProgramMain program, const std::vector<std::string>& args) {
    std::vector<std::string> words{"program"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    std::jmp_buf jump;
    runJump = &jump;
    ending = ProgramEnd{0, false};
    // setjmp gives 0 at first and 1 when BackendEnd or BackendWait jumps back here, which skips
    // the block. A program that simply returns is sent through BackendEnd too, so each way out
    // sets ending first.
    if (setjmp(jump) == 0) {
        ProcessStart((int)words.size(), argv.data(), environ);
        int code = program((int)words.size(), argv.data());
        BackendEnd(code);
    }
    runJump = nullptr;
    // A tone still sounding at the end gets its length here, before the test reads it.
    EndTone();
    return ending;
}

std::string RowCodes(int row) {
    std::string s;
    for (int c = 0; c < ScreenColumns; ++c) s += (char)(VideoMemory[(row - 1) * ScreenColumns + c] & 0xFF);
    return s;
}

namespace {
// Row and column count from 1, and the width is cut at the right edge. The result is UTF-8, so it
// may have more bytes than cells.
std::string Glyphs(const uint16_t* page, int row, int column, int width) {
    std::string s;
    for (int c = column; c < column + width && c <= ScreenColumns; ++c)
        s += Utf8(Cp437Glyph[page[(row - 1) * ScreenColumns + c - 1] & 0xFF]);
    return s;
}
}  // namespace

std::string RowText(int row) { return Glyphs(VideoMemory, row, 1, ScreenColumns); }
std::string Cells(int row, int column, int width) { return Glyphs(VideoMemory, row, column, width); }

void CaptureAt(uint64_t ms) { captureTime = ms; }
std::string CapturedCells(int row, int column, int width) { return Glyphs(captured.data(), row, column, width); }
uint8_t CapturedAttributeAt(int column, int row) {
    return (uint8_t)(captured[(row - 1) * ScreenColumns + column - 1] >> 8);
}

std::vector<uint8_t> RowAttributes(int row) {
    std::vector<uint8_t> a;
    for (int c = 0; c < ScreenColumns; ++c) a.push_back((uint8_t)(VideoMemory[(row - 1) * ScreenColumns + c] >> 8));
    return a;
}

uint8_t AttributeAt(int column, int row) {
    return (uint8_t)(VideoMemory[(row - 1) * ScreenColumns + column - 1] >> 8);
}

const std::vector<ToneRecord>& Tones() { return tones; }
unsigned Bells() { return bells; }
uint64_t Now() { return clock; }

}  // namespace memory

using namespace memory;

// Puts the scripted start screen in place after the adapter has started; cells beyond one page are
// ignored.
void BackendStart() {
    VideoAdapterStart(monochrome ? 7 : 3);
    for (size_t i = 0; i < startCells.size() && i < (size_t)PageCells; ++i) VideoMemory[i] = startCells[i];
    BiosSetCursorPosition((uint8_t)startRow, (uint8_t)startColumn);
}

bool BackendMousePresent() { return mousePresent; }

bool BackendOutputIsTerminal() { return true; }

int BackendFitRows() {
    fitting = true;
    return terminalRows;
}

void BackendPageTouched() {}

// Returns at once if something was already due, and with a timeout of 0 never moves the clock.
void BackendWait(int timeoutMs) {
    if (DeliverDue() || timeoutMs == 0) return;
    if (timeoutMs < 0) {
        // Nothing could ever wake the program now, so the run ends with code -1 and the second
        // field true instead of hanging the test.
        if (script.empty()) {
            ending = ProgramEnd{-1, true};
            std::longjmp(*runJump, 1);
        }
        AdvanceClock(script.front().at);
    } else {
        // At clock 1000 with a timeout of 500, an event at 1200 stops the wait there; without one
        // the clock goes to 1500.
        uint64_t until = clock + (uint64_t)timeoutMs;
        if (!script.empty() && script.front().at < until) until = script.front().at;
        AdvanceClock(until);
    }
    DeliverDue();
}

uint64_t BackendNowMs() { return clock; }

bool BackendPauseYields(unsigned) { return false; }

// A new tone ends the one before it at the same moment; 0 Hz only ends it.
void BackendTone(unsigned hz) {
    EndTone();
    if (hz) tones.push_back(ToneRecord{hz, clock, UINT64_MAX});
}

void BackendBell() { ++bells; }

// Does not return to its caller: control goes on in Run, behind the setjmp block.
void BackendEnd(int code) {
    ending = ProgramEnd{code, false};
    std::longjmp(*runJump, 1);
}
