// DOSBox for the DOS Viewer's tests and benchmark: one headless session
// (SDL's dummy drivers, no window, no sound) with a configuration written
// into the test's directory, which is drive C:, and the resident key feeder
// (key_feeder.asm, KEYS.COM) started before the command. The feeder gives
// the program the keys of the script one at a time, each when the program
// waits for input, and saves the text page at the program's start, before
// each key it takes and at its end; the session reads those pages back.
//
//   std::vector<DosPage> pages = RunInDosbox(dir, "HANDBUCH.EXE", {KeyWord(0, KeyPgDn), EscKey});
//
// One session takes about a second.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct DosPage {
    char kind = 0;  // 'S' the program's start (before DOS loads it), 'K' before it took a key, 'X' its end
    uint8_t exitCode = 0;  // at 'X'
    uint8_t cursorColumn = 0, cursorRow = 0;  // 0-based, as the BIOS keeps them
    uint8_t cursorFirstLine = 0, cursorLastLine = 0;
    uint8_t videoMode = 0;
    std::vector<uint16_t> cells;  // 80 × 25: the character low, the attribute high
    double seconds = 0;  // when the page was saved, from the session's start (within about 1 ms)

    uint16_t Cell(int column, int row) const { return cells[(row - 1) * 80 + column - 1]; }  // 1-based
    // A row's characters in code page 437.
    std::string RowCodes(int row) const;
};

// What the tests lack to run DOSBox here (empty when nothing): DOSBox
// itself, or the key feeder that the build assembles with nasm.
std::string DosboxMissing();

// A BIOS key word: the character code low, the scan code high.
inline uint16_t KeyWord(uint8_t character, uint8_t scan) { return (uint16_t)(scan << 8 | character); }

// Runs the command (a program of the directory, with parameters or a
// redirection) in a fresh session with the directory as C:, on the machine
// DOSBox emulates ("svga_s3", or "hercules" for a monochrome adapter), at
// the speed of its cycles setting: instructions a millisecond of emulated
// time, "fixed 100000" as fast as a Pentium (the host may take longer for a
// millisecond: the program sees the same time), "fixed 3000" what DOSBox
// gives a real-mode program by default, about a 386. Gives the pages the
// feeder saved; none when the session did not start or ran out of time.
std::vector<DosPage> RunInDosbox(const std::string& directory, const std::string& command,
                                 const std::vector<uint16_t>& keys, const std::string& machine = "svga_s3",
                                 const std::string& cycles = "fixed 100000");
