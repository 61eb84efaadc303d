#include "platform/terminal/terminal_backend.h"
#include "platform/core/backend.h"
#include "platform/core/bios_keyboard.h"
#include "platform/core/exit_path.h"
#include "platform/terminal/key_decoder.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/process.h"
#include "platform/linux/syscalls.h"
#include "platform/terminal/terminal_output.h"
#include "platform/core/video_adapter.h"

namespace {

constexpr int Out = 1;
constexpr unsigned RenderIntervalMs = 30;
constexpr unsigned OutputWhileMs = 300;  // output for this long takes the terminal over
constexpr unsigned TouchesPerClockRead = 128;
constexpr unsigned BellToneMs = 100;
constexpr uint16_t CtrlLKey = 0x260C;  // character 12, the scan code of L

constexpr char TakeOver[] = "\x1b[?1049h\x1b[?7l";
constexpr char MouseOn[] = "\x1b[?1003;1006h";
// The page is cleared before the alternate screen is left: a terminal
// without one (the Linux console, GNU screen's default set-up, tmux with
// alternate-screen off) then shows a clean screen with the cursor at the
// top, where the rows written at the end begin; on every other terminal it
// only clears the screen that is about to go.
constexpr char Restore[] = "\x1b[?1003;1006l\x1b[?7h\x1b[0m\x1b[H\x1b[2J\x1b[?1049l\x1b[0 q\x1b[?25h";
// The blanks inside "80 × 24" do not break (U+00A0).
constexpr char Enlarge[] = "Bitte das Terminal auf mindestens 80\u00A0×\u00A024 Zeichen vergrößern.";
constexpr unsigned EnlargeColumns = 61;
constexpr int MinRows = 24;  // the default of most terminal emulators: both programs work there

// What the backend knows of the terminal and the program: all of its state,
// here and nowhere else, zero until BackendStart. Times are milliseconds of
// the monotonic clock, cut to 32 bits: only differences count. What a signal
// handler writes is volatile; everything a handler reads is set before the
// terminal is taken. (Single variables rather than one record: on aarch64 a
// record's fields, reached from its address plus an offset, made the packed
// Viewer image some 55 bytes larger.)

// Found at the start (BackendStart).
int In;                  // standard input (0), or the controlling terminal when keys come from there
bool inputTerminal;      // In is a terminal: it is read in raw mode
bool outputTerminal;     // standard output is a terminal: the page is drawn there
bool mousePresent;       // mouse reports are asked for (both are terminals, and not GNU screen)
sys::Termios original;   // In's modes as found, put back at the end
ColourMode colours;      // how the PC colours are written
unsigned escapeDelayMs;  // how long the rest of a sequence may take after an ESC
uint32_t startMs;        // when the backend started

// The terminal as the program uses it.
volatile bool active;   // raw mode, alternate screen and mouse reports are on
bool tooSmall;          // the terminal is asked to be enlarged instead of showing the page
bool fitting;           // the program follows the terminal's size: it gets ResizeKey
volatile bool resized;  // SIGWINCH came (or SIGCONT after a stop): the size may have changed
// ResizeKey given: nothing is drawn before the program waits again with no
// key left, having laid its page out afresh.
bool layoutPending;
// The terminal's rows and columns at the last drawing; ~0u makes the next
// drawing start afresh (a signal handler may set it).
volatile uint32_t shownSize;
uint32_t lastRenderMs;             // the last drawing
unsigned touches;                  // output into the page so far; every 128th reads the clock
TerminalView view;                 // what the terminal shows, as far as it is known
uint8_t output[RenderBufferSize];  // the bytes of one drawing

// Input.
uint32_t pendingSinceMs;  // when bytes last came into the key decoder's buffer
int8_t wheelNotch[2];     // a wheel notch not yet handed to the mouse driver, across and down
bool inputEnded;          // In has ended (or failed): no key can come any more
bool breakGiven;          // the program has had the break key for the input's end

// The tone.
unsigned toneHz;       // the tone sounding, 0 for none
uint32_t toneStartMs;  // when it began

uint32_t Now() { return (uint32_t)sys::MonotonicMs(); }

// Milliseconds from now until a time, 0 once it has passed.
unsigned Remaining(uint32_t time, uint32_t now) { return (int)(time - now) > 0 ? time - now : 0; }

void WriteOut(const void* data, unsigned long n) {
    const char* p = (const char*)data;
    while (n) {
        long r = sys::Write(Out, p, n);
        if (r == -sys::kEINTR) continue;
        if (r <= 0) return;
        p += r;
        n -= (unsigned long)r;
    }
}

template <unsigned long N>
void WriteText(const char (&text)[N]) {
    WriteOut(text, N - 1);
}

// The terminal's size; 0 rows and columns when it does not tell.
sys::WinSize TerminalSize() {
    sys::WinSize size{0, 0, 0, 0};
    sys::Ioctl(Out, sys::kTIOCGWINSZ, &size);
    return size;
}

uint32_t SizeWord(sys::WinSize size) { return (uint32_t)size.rows << 16 | size.columns; }

// Leaving: the terminal as it was found. At the program's end the mouse
// reports that were on their way are read away first, so that they do not
// reach the shell, and input still waiting is dropped.
void RestoreTerminal(bool leaving) {
    if (!active) return;
    if (outputTerminal) WriteText(Restore);
    if (inputTerminal) {
        sys::PollFd fd{In, sys::kPOLLIN, 0};
        for (int i = 0; leaving && mousePresent && i < 20; ++i)
            if (sys::Poll(&fd, 1, 30) <= 0 || sys::Read(In, InputBytes, InputBufferSize) <= 0)
                break;
        sys::Ioctl(In, leaving ? sys::kTCSETSF : sys::kTCSETS, &original);
    }
    active = false;
}


void OnResize(int) { resized = true; }  // and interrupts the wait, which then draws at the new size

// A signal ignored at start stays ignored (nohup, a shell without job
// control).
void Catch(int signal, void (*handler)(int), unsigned long flags) {
    sys::SignalAction old;
    sys::GetSignalAction(signal, old);
    if (old.handler != sys::kSIG_IGN) sys::SetSignalAction(signal, handler, flags);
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

// Raw mode, the alternate screen and mouse reports; the next drawing
// starts afresh. Async-signal-safe.
void TakeTerminal() {
    if (active) return;
    active = true;
    if (inputTerminal) {
        sys::Termios raw = original;
        raw.iflag &= ~(sys::kIGNBRK | sys::kBRKINT | sys::kPARMRK | sys::kISTRIP | sys::kINLCR | sys::kIGNCR |
                       sys::kICRNL | sys::kIXON);
        raw.lflag &= ~(sys::kISIG | sys::kICANON | sys::kECHO | sys::kECHONL | sys::kIEXTEN);
        raw.cflag = (raw.cflag & ~(sys::kCSIZE | sys::kPARENB)) | sys::kCS8;  // 8 bits, no parity
        raw.cc[sys::kVMIN] = 1;
        raw.cc[sys::kVTIME] = 0;
        sys::Ioctl(In, sys::kTCSETS, &raw);
    }
    if (outputTerminal) {
        WriteText(TakeOver);
        if (mousePresent) WriteText(MouseOn);
    }
    shownSize = ~0u;
}

// An ending signal: the terminal back, then the signal's default action
// (restored on entry). SIGTSTP (kill -TSTP, or Ctrl-Z while the terminal is
// not raw) likewise, and then the process stops; when SIGCONT lets it go on,
// the shell has had the terminal, so raw mode and the modes go in again, the
// handler is put back, and the waiting program (its wait interrupted) draws
// the whole page.
void OnSignal(int signal) {
    bool taken = active;
    RestoreTerminal(false);
    sys::Kill(sys::Getpid(), signal);
    if (signal != sys::kSIGTSTP) sys::ExitGroup(128 + signal);
    Catch(signal, OnSignal, sys::kSA_RESETHAND | sys::kSA_NODEFER);
    // A program that follows the size lays its page out again if the
    // terminal's size is not the one last drawn (no SIGWINCH reaches a
    // stopped program); otherwise the page, an open help window too, is
    // drawn again as it stands.
    if (SizeWord(TerminalSize()) != shownSize) resized = true;
    if (taken) TakeTerminal();
}

bool Blank(uint16_t cell, bool coloured) {
    uint8_t c = (uint8_t)cell;
    return (c == 0 || c == ' ' || c == 255) && !(coloured && cell & 0x7000);
}

void Render() {
    lastRenderMs = Now();
    if (!outputTerminal || !active) return;
    sys::WinSize size = TerminalSize();
    uint32_t now = SizeWord(size);
    if (now != shownSize) {
        shownSize = now;
        view.rows = 0;  // nothing is known of what the terminal shows: see below
        // A size of 0 means the terminal does not tell; the page is drawn then.
        tooSmall = size.rows && size.columns && (size.rows < MinRows || size.columns < ScreenColumns);
        if (tooSmall) {
            // On one row where it fits, otherwise a word to a row, so that
            // no word is cut (automatic wrap is off); only a terminal
            // narrower than the longest word shortens it.
            // (The terminal's own output processing makes LF a line end.)
            uint8_t* p = PutString(output, "\x1b[0m\x1b[H\x1b[2J");
            for (const char* t = Enlarge; *t; ++t) *p++ = *t == ' ' && size.columns < EnlargeColumns ? '\n' : *t;
            WriteOut(output, (unsigned long)(p - output));
        }
    }
    if (tooSmall) return;
    // A terminal one row shorter than the 25-row page (80 × 24) shows its
    // top 24 rows: no screen of the Converter that waits for the user or
    // pauses reaches row 25, and what a program leaves there when it ends
    // reaches the normal screen with the rest (WritePageRows).
    int rows = size.rows && size.rows < ScreenHeight ? size.rows : ScreenHeight;
    // Rows beyond those drawn last time hold what an earlier, larger page
    // left there, or nothing: a page of another height (at another size of
    // the terminal, too) is drawn whole.
    if (rows != view.rows) ForgetView(view);
    // A page that follows the terminal is taller than it only while a line
    // is read on its last row (the Viewer's search prompt keeps its layout
    // until it ends): the terminal shows the page's bottom rows then, so
    // that the prompt and what is typed stay in view.
    int hidden = fitting ? ScreenHeight - rows : 0;
    view.rows = (uint8_t)rows;
    view.columns = size.columns;
    CursorState cursor{(uint8_t)(BiosCursorRow() - hidden), BiosCursorColumn(), BiosCursorFirstLine(),
                       BiosCursorLastLine()};
    WriteOut(output, RenderPage(view, VideoMemory + hidden * ScreenColumns, cursor, colours, output, WideBars));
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

// A program that fits its page to the terminal lays it out afresh at a new
// size before anything is drawn: it gets ResizeKey, and the drawing waits
// until it waits for input again.
bool ResizeFirst() {
    if (!resized || !fitting) return false;
    resized = false;
    layoutPending = true;
    KeyboardPush(ResizeKey);
    return true;
}

// The wheel is no part of the PC mouse: its notches go to the mouse driver
// as motion, a row or a column each, and a program reads the motion
// counters once per step (the Viewer scrolls one row per reading). So a
// notch is handed on only once the motion before it has been read, and the
// input behind it is decoded only then: every notch is a reading of its
// own, however many come at once, and keys behind them come after them.
// Gives whether one was handed on.
bool HandOnWheelNotch() {
    if (!(wheelNotch[0] | wheelNotch[1]) || MouseMotionWaits()) return false;
    MouseAddMotion(wheelNotch[0] * MouseUnitsPerCell, wheelNotch[1] * MouseUnitsPerCell);
    wheelNotch[0] = wheelNotch[1] = 0;
    return true;
}

// Bytes wait in the terminal.
bool TerminalHasInput() {
    sys::PollFd fd{In, sys::kPOLLIN, 0};
    return sys::Poll(&fd, 1, 0) > 0;
}

}  // namespace

void TerminalRestoreForSignal() { RestoreTerminal(false); }

int BackendFitRows() {
    fitting = true;
    return TerminalSize().rows;
}

void BackendStart() {
    sys::Termios probe;
    outputTerminal = !sys::Ioctl(Out, sys::kTCGETS, &probe);
    // Keys from the controlling terminal when standard input is redirected
    // but the output is a terminal, as pagers read them.
    if (outputTerminal && sys::Ioctl(In, sys::kTCGETS, &probe)) {
        long tty = sys::Open("/dev/tty", sys::kO_RDONLY);
        if (tty >= 0) In = (int)tty;
    }
    inputTerminal = !sys::Ioctl(In, sys::kTCGETS, &original);
    // GNU screen (which names its session in STY) holds back a lone ESC
    // while the program has mouse reports on, until the next byte comes from
    // the terminal: the ESC key would do nothing until the next key, and
    // arrive glued to it. Under screen the mouse counts as absent.
    mousePresent = inputTerminal && outputTerminal && !*Environment("STY");
    // GNU screen and tmux erase to the terminal's own background.
    view.erasesInColour = !*Environment("STY") && !*Environment("TMUX");

    bool mono = Monochrome();
    const char* colourTerm = Environment("COLORTERM");
    colours = mono                                                           ? ColourMode::Monochrome
              : Equal(colourTerm, "truecolor") || Equal(colourTerm, "24bit") ? ColourMode::Exact
                                                                             : ColourMode::Palette;
    // The escape delay in milliseconds, as curses programs take it.
    const char* delay = Environment("ESCDELAY");
    unsigned ms = 0;
    for (const char* d = delay; (unsigned)(*d - '0') < 10 && ms < 100000; ++d) ms = ms * 10 + (unsigned)(*d - '0');
    escapeDelayMs = (unsigned)(*delay - '0') < 10 ? ms : 25;
    VideoAdapterStart(mono ? 7 : 3);

    // Every signal whose default action ends the process, 1 to 64, but
    // SIGKILL and SIGSTOP (never caught), SIGCHLD, SIGCONT, the stop signals,
    // SIGURG and SIGWINCH (whose default does not end it), SIGXFSZ (the file
    // services ignore it, so that a write past the size limit fails) and 32
    // and 33, which the C library keeps for its threads.
    constexpr uint64_t Kept = 1ull << (sys::kSIGKILL - 1) | 0x77ull << (sys::kSIGCHLD - 1) |
                              1ull << (sys::kSIGXFSZ - 1) | 1ull << (sys::kSIGWINCH - 1) | 3ull << 31;
    for (int s = 1; s <= 64; ++s)
        // Reset on entry, so that the signal raised again takes its default action.
        if (!(Kept >> (s - 1) & 1)) Catch(s, OnSignal, sys::kSA_RESETHAND | sys::kSA_NODEFER);
    sys::SetSignalAction(sys::kSIGWINCH, OnResize, sys::kSA_RESTART);
    startMs = lastRenderMs = Now();
}

bool BackendMousePresent() { return mousePresent; }
bool BackendOutputIsTerminal() { return outputTerminal; }

void BackendPageTouched() {
    if (++touches % TouchesPerClockRead || layoutPending) return;
    uint32_t now = Now();
    if (!active) {
        if (!outputTerminal || now - startMs < OutputWhileMs) return;
        TakeTerminal();
    }
    // While keys wait (a paste, key repeat), the program will change the
    // page again before it waits: the drawing waits for that.
    if (now - lastRenderMs >= RenderIntervalMs && KeyboardEmpty() && !TerminalHasInput()) Render();
}

void BackendWait(int timeoutMs) {
    if (ResizeFirst()) return;
    // A program that waits for a key without a look at the mouse (a line
    // being typed) would never take the motion that waits, nor the notch
    // behind it: the notch goes, and the keys behind it come.
    if (timeoutMs < 0 && MouseMotionWaits()) wheelNotch[0] = wheelNotch[1] = 0;
    if (timeoutMs && KeyboardEmpty()) layoutPending = false;
    uint32_t now = Now();
    if (timeoutMs) TakeTerminal();
    bool draw = timeoutMs || now - lastRenderMs >= RenderIntervalMs;
    uint32_t end = now + (uint32_t)timeoutMs;
    for (;;) {
        if (inputEnded && timeoutMs < 0) {
            // Nothing can come any more: the break key once, then the end.
            if (breakGiven) ExitProgram(255);
            breakGiven = true;
            KeyboardPush(BreakKey);
            return;
        }
        if (ResizeFirst() || HandOnWheelNotch()) return;
        // Input is read only when no key waits, so that the keyboard buffer
        // always has room for what one read brings, with the bytes of a
        // sequence still open from the read before; the rest waits in the
        // terminal, where nothing is lost. (Behind a wheel notch the bytes
        // read wait undecoded, and may fill the buffer.)
        static_assert(InputBufferSize < KeyboardCapacity);
        bool readable = !inputEnded && (active || !inputTerminal) && KeyboardEmpty() && InputCount < InputBufferSize;
        unsigned wait = timeoutMs < 0 ? ~0u : Remaining(end, now);  // ~0u: -1 to poll, no end
        // The rest of a sequence may follow within the escape delay; even a
        // look for input waits that long, so that a key just typed (a
        // trailing ESC) counts as waiting. The delay counts only while the
        // terminal is read: the rest of a sequence may wait there behind
        // keys that waited.
        if (readable && InputCount) {
            unsigned rest = Remaining(pendingSinceMs + escapeDelayMs, now);
            if (rest < wait || !wait) wait = rest;
        }
        // Drawing waits while input comes in (a paste, key repeat): what the
        // terminal holds is read and handled first, and the page is drawn
        // once the input is drained.
        if (draw && !layoutPending && !(readable && TerminalHasInput())) {
            Render();
            draw = false;
        }
        sys::PollFd fd{In, sys::kPOLLIN, 0};
        long r = sys::Poll(&fd, readable, (int)wait);
        now = Now();
        if (r > 0) {
            long n = sys::Read(In, InputBytes + InputCount, InputBufferSize - InputCount);
            if (n > 0) {
                InputCount += (unsigned)n;
                pendingSinceMs = now;
            } else if (n != -sys::kEINTR && n != -sys::kEAGAIN) {
                inputEnded = true;
            }
        } else if (r == -sys::kEINTR) {
            draw = true;  // at the new size, or again after a stop
        }
        bool delivered = false;
        InputEvent e;
        while (!(wheelNotch[0] | wheelNotch[1]) &&
               DecodeInput(e, inputEnded || (readable && now - pendingSinceMs >= escapeDelayMs))) {
            if (e.kind == InputEvent::Key) {
                // Ctrl-L: the whole screen is drawn again (another program's
                // output may have scrolled it), and the key goes on.
                if (e.key == CtrlLKey) shownSize = ~0u;
                KeyboardPush(e.key);
            } else if (e.kind == InputEvent::Mouse) {
                MouseMovedToCell(e.column, e.row);
                wheelNotch[0] = e.wheelX;
                wheelNotch[1] = e.wheelY;
                MouseSetButtons(e.buttons);
            } else {
                continue;
            }
            delivered = true;
        }
        bool undecided = InputCount && now - pendingSinceMs < escapeDelayMs;
        if (delivered || (timeoutMs >= 0 && !Remaining(end, now) && !undecided)) return;
    }
}

uint64_t BackendNowMs() { return sys::MonotonicMs(); }

bool BackendPauseYields(unsigned remainingMs) {
    // Only a tone that would end before the bell's 100 ms, which is silent
    // anyway; a longer one keeps its length (and rings).
    return toneHz && Now() - toneStartMs + remainingMs < BellToneMs && !KeyboardEmpty();
}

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
