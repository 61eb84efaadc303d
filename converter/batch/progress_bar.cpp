#include "converter/batch/progress_bar.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "converter/batch/standard_error.h"
#include "platform/files/ending_signals.h"
#include "platform/linux/syscalls.h"

namespace {

constexpr uint64_t ShowAfterMs = 1000;
constexpr uint64_t RedrawEveryMs = 200;
constexpr int BarCells = 16;

uint64_t totalBytes, startMs, lastDrawMs;
bool enabled;
// Columns of the row on the terminal, 0 when none. Raised before a row is
// written, so that a signal in the middle of it wipes all of it.
volatile sig_atomic_t drawnWidth;
// The terminal's width at the last row drawn; 0 when unknown.
volatile sig_atomic_t terminalColumns;
char row[160];
// The terminal echoes Ctrl-C as "^C" behind the row, where the cursor
// stands, before the signal arrives.
constexpr unsigned EchoedControl = 2;

// Blanks over the first `columns` columns of the row, the cursor back at
// its start. Async-signal-safe.
void Wipe(unsigned columns) {
    static const char blanks[] = "                                                                                ";
    WriteStandardError("\r", 1);
    while (columns) {
        unsigned n = columns < sizeof blanks - 1 ? columns : (unsigned)sizeof blanks - 1;
        WriteStandardError(blanks, n);
        columns -= n;
    }
    WriteStandardError("\r", 1);
}

// A wipe goes up to the terminal's last column at most: a blank past it
// would move the cursor to the next row.
unsigned WithinTerminal(unsigned width) {
    unsigned columns = (unsigned)terminalColumns;
    return columns && width > columns ? columns : width;
}

// A signal that ends the program takes the row with it, and whatever the
// terminal echoed behind it.
void WipeOnSignal(int signal);
EndingSignalHandler wiping{WipeOnSignal};
void WipeOnSignal(int signal) {
    int savedErrno = errno;
    if (unsigned width = (unsigned)drawnWidth) {
        Wipe(WithinTerminal(width + EchoedControl));
        drawnWidth = 0;
    }
    PassOnEndingSignal(wiping, signal);
    errno = savedErrno;
}

// A byte figure with one decimal and a comma: "512,0 MiB", "1,3 GiB".
void FormatBytes(char* out, size_t size, double bytes) {
    const char* unit = "KiB";
    double v = bytes / 1024;
    if (v >= 1024) {
        v /= 1024;
        unit = "MiB";
    }
    if (v >= 1024) {
        v /= 1024;
        unit = "GiB";
    }
    snprintf(out, size, "%.1f %s", v, unit);
    if (char* point = strchr(out, '.')) *point = ',';
}

}  // namespace

uint64_t (*ProgressClockMs)() = sys::MonotonicMs;

const char* ProgressBarRow(uint64_t done, uint64_t total, uint64_t elapsedMs, unsigned columns) {
    if (done > total) total = done;
    unsigned percent = total ? (unsigned)(done * 100 / total) : 100;
    char bar[BarCells + 1];
    int full = total ? (int)(done * BarCells / total) : BarCells;
    for (int i = 0; i < BarCells; ++i) bar[i] = i < full ? '#' : '.';
    bar[BarCells] = 0;

    char doneText[24], totalText[24], speedText[24], leftText[24];
    FormatBytes(doneText, sizeof doneText, (double)done);
    FormatBytes(totalText, sizeof totalText, (double)total);
    double seconds = elapsedMs ? elapsedMs / 1000.0 : 0.001;
    double speed = done / seconds;
    FormatBytes(speedText, sizeof speedText, speed);
    uint64_t left = speed > 0 ? (uint64_t)((double)(total - done) / speed + 0.5) : 0;
    if (left >= 3600)
        snprintf(leftText, sizeof leftText, "%llu:%02llu:%02llu", (unsigned long long)(left / 3600),
                 (unsigned long long)(left / 60 % 60), (unsigned long long)(left % 60));
    else
        snprintf(leftText, sizeof leftText, "%llu:%02llu", (unsigned long long)(left / 60),
                 (unsigned long long)(left % 60));
    int length = snprintf(row, sizeof row, "[%s] %3u %%  %s/%s  %s/s  noch %s", bar, percent, doneText, totalText,
                          speedText, leftText);
    // A narrower terminal would break the row onto a second one, which the
    // carriage return of the next row cannot reach: every redraw would leave
    // a row behind. So the bar goes first, then the end. The last column
    // stays free for the cursor.
    size_t room = columns ? columns - 1 : sizeof row;
    if ((size_t)length > room) {
        constexpr size_t BarPart = BarCells + 3;  // "[", the cells, "] "
        memmove(row, row + BarPart, (size_t)length - BarPart + 1);
        length -= (int)BarPart;
    }
    if ((size_t)length > room) row[room] = 0;
    return row;
}

void ProgressBarStart(uint64_t total, bool shown) {
    totalBytes = total;
    enabled = shown;
    drawnWidth = 0;
    startMs = lastDrawMs = ProgressClockMs();
    if (shown) InstallEndingSignalHandler(wiping);
}

void ProgressBarUpdate(uint64_t, uint64_t sourceBytes) {
    if (!enabled) return;
    uint64_t now = ProgressClockMs();
    if (now - startMs < ShowAfterMs || now - lastDrawMs < RedrawEveryMs) return;
    lastDrawMs = now;
    // Asked at every row, since the window may have been resized meanwhile.
    winsize size;
    unsigned columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    terminalColumns = (sig_atomic_t)columns;
    const char* text = ProgressBarRow(sourceBytes, totalBytes, now - startMs, columns);
    // Every character of the row takes one column; a shorter row than the one
    // before is padded so that nothing of the old one stays.
    unsigned width = 0;
    for (const char* p = text; *p; ++p) width += ((uint8_t)*p & 0xC0) != 0x80;
    unsigned before = (unsigned)drawnWidth;
    if (columns && before > columns - 1) before = columns - 1;
    char line[200];
    int n = snprintf(line, sizeof line, "\r%s%*s", text, before > width ? (int)(before - width) : 0, "");
    if (width > before) drawnWidth = (sig_atomic_t)width;
    WriteStandardError(line, (size_t)n);
}

void ProgressBarEnd() {
    if (drawnWidth) Wipe(WithinTerminal((unsigned)drawnWidth));
    drawnWidth = 0;
    RemoveEndingSignalHandler(wiping);
}
