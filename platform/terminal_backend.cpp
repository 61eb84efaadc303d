#include "terminal_backend.h"
#include "backend.h"
#include "bios_keyboard.h"
#include "exit_path.h"
#include "key_decoder.h"
#include "mouse_driver.h"
#include "process.h"
#include "syscalls.h"
#include "terminal_output.h"
#include "video_adapter.h"

namespace {

constexpr int Out = 1;
int In = 0;  // standard input, or the controlling terminal when keys come from there
constexpr long Eintr = -4, Eagain = -11;
constexpr unsigned RenderIntervalMs = 30;
constexpr unsigned OutputWhileMs = 300;  // output for this long takes the terminal over
constexpr unsigned TouchesPerClockRead = 128;
constexpr unsigned BellToneMs = 100;

// Everything the signal handler needs is ready before the terminal is taken.
bool inputTerminal, outputTerminal, mousePresent;
volatile bool active;  // raw mode, alternate screen and mouse reports are on
sys::Termios original;
constexpr char TakeOver[] = "\x1b[?1049h\x1b[?7l";
constexpr char MouseOn[] = "\x1b[?1003;1006h";
constexpr char Restore[] = "\x1b[?1003;1006l\x1b[?7h\x1b[?1049l\x1b[0m\x1b[0 q\x1b[?25h";
constexpr char Enlarge[] = "\x1b[0m\x1b[H\x1b[2JBitte das Terminal auf mindestens 80 × 24 Zeichen vergrößern.";
constexpr int MinRows = 24;           // the default of most terminal emulators: both programs work there
constexpr int MaxTailColumns = 512;   // bars are carried on this far right at most

ColourMode colours;
unsigned escapeDelayMs;
// Milliseconds of the monotonic clock, cut to 32 bits: only differences count.
uint32_t startMs, lastRenderMs, pendingSinceMs, toneStartMs;
unsigned touches, toneHz;
bool inputEnded, breakGiven, tooSmall;
bool fitting;                     // the program follows the terminal's size: it gets ResizeKey
volatile bool resized;            // SIGWINCH came
uint32_t shownSize;  // the terminal's rows and columns at the last drawing
uint8_t shownTop;    // the first page row on the terminal's top row
TerminalView view;
uint8_t output[RenderBufferSize];

// One out-of-line system call keeps the many call sites small.
[[gnu::noinline]] long Sys(long n, long a, long b, long c, long d = 0) { return sys::Call(n, a, b, c, d); }

uint32_t Now() { return (uint32_t)sys::MonotonicMs(); }

// Milliseconds from now until a time, 0 once it has passed.
unsigned Remaining(uint32_t time, uint32_t now) { return (int)(time - now) > 0 ? time - now : 0; }

void WriteOut(const void* data, unsigned long n) {
    const char* p = (const char*)data;
    while (n) {
        long r = Sys(sys::kWrite, Out, (long)p, (long)n);
        if (r == Eintr) continue;
        if (r <= 0) return;
        p += r;
        n -= (unsigned long)r;
    }
}

template <unsigned long N>
void WriteText(const char (&text)[N]) {
    WriteOut(text, N - 1);
}

// Leaving: the terminal as it was found. At the program's end the mouse
// reports that were on their way are read away first, so that they do not
// reach the shell, and input still waiting is dropped.
void RestoreTerminal(bool leaving) {
    if (!active) return;
    if (outputTerminal) WriteText(Restore);
    if (inputTerminal) {
        sys::PollFd fd{In, sys::kPOLLIN, 0};
        for (int i = 0; leaving && mousePresent && i < 20; ++i)
            if (Sys(sys::kPoll, (long)&fd, 1, 30) <= 0 || Sys(sys::kRead, In, (long)InputBytes, InputBufferSize) <= 0)
                break;
        Sys(sys::kIoctl, In, leaving ? sys::kTCSETSF : sys::kTCSETS, (long)&original);
    }
    active = false;
}

void OnSignal(int signal) {
    RestoreTerminal(false);
    Sys(sys::kKill, Sys(sys::kGetpid, 0, 0, 0), signal, 0);  // the default action, restored on entry
    sys::ExitGroup(128 + signal);
}

void OnResize(int) { resized = true; }  // and interrupts the wait, which then draws at the new size

void SetHandler(int signal, void (*handler)(int), unsigned long flags) {
    sys::SignalAction a{(void*)handler, flags | sys::kSA_RESTORER, sys::SignalReturn, 0};
    Sys(sys::kRtSigaction, signal, (long)&a, 0, sizeof a.mask);
}

bool Equal(const char* s, const char* text) {
    while (*text && *s == *text) ++s, ++text;
    return *s == *text;
}

// An environment variable's value, "" when it is not set.
const char* Environment(const char* name) {
    const char* value = EnvironmentBytes(name);
    return value ? value : "";
}

bool Monochrome() {
    const char* term = Environment("TERM");
    const char* last = term;  // the name's last part
    for (const char* t = term; *t; ++t)
        if (*t == '-') last = t;
    return *Environment("NO_COLOR") || !*term || Equal(term, "dumb") ||
           (term[0] == 'v' && term[1] == 't' && (unsigned)(term[2] - '0') < 10) || Equal(last, "-m") ||
           Equal(last, "-mono");
}

void TakeTerminal() {
    if (active) return;
    active = true;
    if (inputTerminal) {
        sys::Termios raw = original;
        raw.iflag &= ~0x5EBu;                        // IGNBRK BRKINT PARMRK ISTRIP INLCR IGNCR ICRNL IXON
        raw.lflag &= ~0x804Bu;                       // ISIG ICANON ECHO ECHONL IEXTEN
        raw.cflag = (raw.cflag & ~0x130u) | 0x30u;  // 8 bits, no parity
        raw.cc[6] = 1;                               // VMIN
        raw.cc[5] = 0;                               // VTIME
        Sys(sys::kIoctl, In, sys::kTCSETS, (long)&raw);
    }
    if (outputTerminal) {
        WriteText(TakeOver);
        if (mousePresent) WriteText(MouseOn);
    }
    ForgetView(view);
    shownSize = ~0u;
}

bool Blank(uint16_t cell, bool coloured) {
    uint8_t c = (uint8_t)cell;
    return (c == 0 || c == ' ' || c == 255) && !(coloured && cell & 0x7000);
}

void Render() {
    lastRenderMs = Now();
    if (!outputTerminal || !active) return;
    sys::WinSize size{0, 0, 0, 0};
    Sys(sys::kIoctl, Out, sys::kTIOCGWINSZ, (long)&size);
    uint32_t now = (uint32_t)size.rows << 16 | size.columns;
    if (now != shownSize) {
        shownSize = now;
        ForgetView(view);
        // A size of 0 means the terminal does not tell; the page is drawn then.
        tooSmall = size.rows && size.columns && (size.rows < MinRows || size.columns < ScreenColumns);
        if (tooSmall) WriteText(Enlarge);
    }
    if (tooSmall) return;
    // A terminal shorter than the page (80 × 24 for the 25-row page) shows
    // its top rows, or the rows down to the last while the cursor stands on
    // the last: output that scrolls the page leaves it there.
    int rows = size.rows && size.rows < ScreenHeight ? size.rows : ScreenHeight;
    int top = BiosCursorRow() == ScreenHeight - 1 ? ScreenHeight - rows : 0;
    if (rows != view.rows || top != shownTop) ForgetView(view);
    view.rows = (uint8_t)rows;
    view.columns = size.columns < MaxTailColumns ? size.columns : MaxTailColumns;
    shownTop = (uint8_t)top;
    uint8_t cursorRow = BiosCursorRow() >= top ? (uint8_t)(BiosCursorRow() - top) : MaxScreenRows;
    CursorState cursor{cursorRow, BiosCursorColumn(), BiosCursorFirstLine(), BiosCursorLastLine()};
    WriteOut(output, RenderPage(view, VideoMemory + top * ScreenColumns, cursor, colours, output, WideBars));
}

// The page rows down to the cursor's row on the normal screen: trailing
// blanks and empty rows at the end left out, in colour on a terminal.
// Attribute 07h is written in the terminal's own colours.
void WritePageRows() {
    int last = BiosCursorRow() < ScreenHeight ? BiosCursorRow() : ScreenHeight - 1;
    uint8_t *p = output, *end = output;
    for (int row = 0; row <= last; ++row) {
        const uint16_t* cells = VideoMemory + row * ScreenColumns;
        int n = ScreenColumns;
        while (n && Blank(cells[n - 1], outputTerminal)) --n;
        int current = 0x07;
        for (int i = 0; i <= n; ++i) {
            int a = i < n ? cells[i] >> 8 : 0x07;  // back to the terminal's colours at the row's end
            if (outputTerminal && a != current)
                p = a == 0x07 ? PutString(p, "\x1b[0m") : PutAttribute(p, current == 0x07 ? -1 : current, (uint8_t)a, colours);
            current = a;
            if (i < n) p = PutCellGlyph(p, cells[i], colours);
        }
        *p++ = '\n';
        if (n) end = p;
    }
    WriteOut(output, (unsigned long)(end - output));
}

}  // namespace

void TerminalRestoreForSignal() { RestoreTerminal(false); }

void BackendKeysFromTerminal() {
    sys::Termios probe;
    if (!Sys(sys::kIoctl, 0, sys::kTCGETS, (long)&probe) || Sys(sys::kIoctl, Out, sys::kTCGETS, (long)&probe)) return;
    long tty = sys::Open("/dev/tty", sys::kO_RDONLY);
    if (tty >= 0) In = (int)tty;
}

int BackendFitRows() {
    fitting = true;
    sys::WinSize size{0, 0, 0, 0};
    Sys(sys::kIoctl, Out, sys::kTIOCGWINSZ, (long)&size);
    return size.rows;
}

void BackendStart() {
    sys::Termios probe;
    inputTerminal = !Sys(sys::kIoctl, In, sys::kTCGETS, (long)&original);
    outputTerminal = !Sys(sys::kIoctl, Out, sys::kTCGETS, (long)&probe);
    mousePresent = inputTerminal && outputTerminal;

    bool mono = Monochrome();
    const char* colourTerm = Environment("COLORTERM");
    colours = mono                                                           ? ColourMode::Monochrome
              : Equal(colourTerm, "truecolor") || Equal(colourTerm, "24bit") ? ColourMode::Exact
                                                                             : ColourMode::Palette;
    // The escape delay in milliseconds, as curses programs take it.
    const char* delay = Environment("ESCDELAY");
    escapeDelayMs = 25;
    if ((unsigned)(*delay - '0') < 10)
        for (escapeDelayMs = 0; (unsigned)(*delay - '0') < 10 && escapeDelayMs < 100000; ++delay)
            escapeDelayMs = escapeDelayMs * 10 + (unsigned)(*delay - '0');
    VideoAdapterStart(mono ? 7 : 3);

    static constexpr uint8_t Ending[] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 13, 15, 24, 25, 31};
    for (uint8_t s : Ending) {
        sys::SignalAction old;
        Sys(sys::kRtSigaction, s, 0, (long)&old, sizeof old.mask);
        if (old.handler != (void*)1)  // a signal ignored at start stays ignored
            SetHandler(s, OnSignal, sys::kSA_RESETHAND | sys::kSA_NODEFER);
    }
    SetHandler(28, OnResize, sys::kSA_RESTART);  // SIGWINCH
    startMs = lastRenderMs = Now();
}

bool BackendMousePresent() { return mousePresent; }
bool BackendOutputIsTerminal() { return outputTerminal; }

void BackendPageTouched() {
    if (++touches % TouchesPerClockRead) return;
    uint32_t now = Now();
    if (!active) {
        if (!outputTerminal || now - startMs < OutputWhileMs) return;
        TakeTerminal();
    }
    if (now - lastRenderMs >= RenderIntervalMs) Render();
}

void BackendWait(int timeoutMs) {
    uint32_t now = Now();
    if (timeoutMs) TakeTerminal();
    if (timeoutMs || now - lastRenderMs >= RenderIntervalMs) Render();
    uint32_t end = now + (uint32_t)timeoutMs;
    for (;;) {
        if (inputEnded && timeoutMs < 0) {
            // Nothing can come any more: the break key once, then the end.
            if (breakGiven) ExitProgram(255);
            breakGiven = true;
            KeyboardPush(BreakKey);
            return;
        }
        unsigned wait = timeoutMs < 0 ? ~0u : Remaining(end, now);  // ~0u: -1 to poll, no end
        if (InputCount) {  // the rest of a sequence may follow within the escape delay
            unsigned rest = Remaining(pendingSinceMs + escapeDelayMs, now);
            if (rest < wait) wait = rest;
        }
        if (resized && fitting) {
            // The program lays its page out afresh before anything is drawn at the new size.
            resized = false;
            KeyboardPush(ResizeKey);
            return;
        }
        bool readable = !inputEnded && (active || !inputTerminal);
        sys::PollFd fd{In, sys::kPOLLIN, 0};
        long r = Sys(sys::kPoll, (long)&fd, readable, (int)wait);
        now = Now();
        if (r > 0) {
            long n = Sys(sys::kRead, In, (long)(InputBytes + InputCount), InputBufferSize - InputCount);
            if (n > 0) {
                InputCount += (unsigned)n;
                pendingSinceMs = now;
            } else if (n != Eintr && n != Eagain) {
                inputEnded = true;
            }
        } else if (r == Eintr && !fitting) {
            Render();
        }
        bool delivered = false;
        InputEvent e;
        while (DecodeInput(e, inputEnded || now - pendingSinceMs >= escapeDelayMs)) {
            if (e.kind == InputEvent::Key) {
                KeyboardPush(e.key);
            } else if (e.kind == InputEvent::Mouse) {
                MouseMovedToCell(e.column, e.row);
                if (e.wheelX || e.wheelY) MouseAddMotion(e.wheelX * MouseUnitsPerCell, e.wheelY * MouseUnitsPerCell);
                MouseSetButtons(e.buttons);
            } else {
                continue;
            }
            delivered = true;
        }
        if (delivered || (timeoutMs >= 0 && !Remaining(end, now))) return;
    }
}

uint64_t BackendNowMs() { return sys::MonotonicMs(); }

void BackendTone(unsigned hz) {
    if (hz == toneHz) return;
    uint32_t now = Now();
    if (toneHz && now - toneStartMs >= BellToneMs) BackendBell();
    toneHz = hz;
    toneStartMs = now;
}

void BackendBell() {
    if (outputTerminal) WriteText("\a");
}

void BackendEnd(int code) {
    RestoreTerminal(true);
    WritePageRows();
    sys::ExitGroup(code);
}
