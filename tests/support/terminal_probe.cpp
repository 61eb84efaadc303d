// brevikon-terminal-probe: small programs on the real terminal backend for
// what the console demo does not show. The first argument names the program:
//   escape      cells holding escape sequences, then waits for a key
//   print       prints a line and ends without waiting
//   colour      prints a line in yellow on blue and ends
//   wait        prints a line and waits for a key (idle)
//   tone MS     a 440 Hz tone of MS milliseconds, then ends
//   burst N     N cell writes at full speed after the screen is up, then ends
#include "platform/core/exit_path.h"
#include "platform/core/process.h"
#include "platform/core/timing.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"

#include <cstdlib>
#include <cstring>

namespace {

// Writes bytes straight into the cells of a row, as a document would hold them.
void PutCells(int row, const char* bytes) {
    for (int i = 0; bytes[i]; ++i) VideoCell(row * ScreenColumns + i) = (uint16_t)(0x0700 | (uint8_t)bytes[i]);
}

int Probe(int argc, char** argv) {
    ExitPathStart();
    ConsoleStart();
    const char* what = argc > 1 ? argv[1] : "";
    long number = argc > 2 ? atol(argv[2]) : 0;
    if (!strcmp(what, "escape")) {
        PutCells(0, "\x1b]2;HACKED\x07title");
        PutCells(1, "\x1b[2J\x1b[31mred\x1b[0m");
        PutCells(2, "\x1b[?1049l\x1b" "c\x1b[5n\r\n\b\x7f");
        MoveCursor(1, 5);
        WriteText("Probe bereit"_cp);
        ReadKey();
        return 0;
    }
    if (!strcmp(what, "print")) {
        WriteText("Hallo Welt"_cp);
        EndLine();
        return 3;
    }
    if (!strcmp(what, "colour")) {
        CurrentAttribute = 0x1E;
        WriteText("Farbe"_cp);
        CurrentAttribute = 0x07;
        WriteText(" normal"_cp);
        EndLine();
        return 0;
    }
    if (!strcmp(what, "wait")) {
        WriteText("Warte auf eine Taste"_cp);
        ReadKey();
        return 0;
    }
    if (!strcmp(what, "tone")) {
        Tone(440);
        Pause((unsigned)number);
        Silence();
        return 0;
    }
    if (!strcmp(what, "burst")) {
        Pause(1);  // the screen is up from here on
        for (long i = 0; i < number; ++i) WriteChar((uint8_t)('0' + i % 10));
        return 0;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv, char** envp) {
    ProcessStart(argc, argv, envp);
    ExitProgram(Probe(argc, argv));
}
