// The memory backend: runs a whole program inside a test. Keys and mouse
// gestures come from a script with virtual times, pauses advance a virtual
// clock at once, tones are recorded, and the page can be read back. The
// program ends through its ordinary exit path; Run then returns to the test.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

namespace memory {

struct ToneRecord {
    unsigned hz;
    uint64_t startMs;
    uint64_t lengthMs;
};

struct ProgramEnd {
    int code;             // the exit code
    bool inputExhausted;  // the program waited for input that the script did not hold
};

using ProgramMain = int (*)(int argc, char** argv);

// A fresh machine: clock at 0, empty script, no tones, colour display, no
// mouse, a blank page with the cursor top left.
void Reset();
void SetMonochrome(bool mono);
void SetMousePresent(bool present);
// The rows the terminal has (25 unless set), as a program that fits its page
// to the terminal finds them.
void SetTerminalRows(int rows);
// The screen the program finds at start: cells of the 80 × 25 page and the
// cursor (0-based).
void SetStartScreen(const std::vector<uint16_t>& cells, int cursorColumn, int cursorRow);

// Script: every event happens at the script time, which starts at 0.
void At(uint64_t ms);          // later events happen at this virtual time
void After(uint64_t ms);       // ... or this much after the last event's time
void Key(uint8_t code, uint8_t scan = 0);
void Extended(uint8_t scan);   // an extended key: code 0 with this scan code
void Text(const std::string& utf8);  // typed characters, turned into code page 437
void Enter();
void Escape();
void Break();                  // Ctrl-Break
void MouseMotion(int horizontalUnits, int verticalUnits);
void MouseButtons(uint8_t buttons);  // bit 0 left, bit 1 right; 0 releases
void Resize(int rows);         // the terminal gets this many rows

// Runs the program with these parameters (the program name comes first
// automatically) until it ends.
ProgramEnd Run(ProgramMain program, const std::vector<std::string>& args = {});

// Read-back; rows and columns are 1-based.
std::string RowText(int row);              // the row's glyphs as UTF-8
std::string Cells(int row, int column, int width);  // part of a row, as UTF-8
std::string RowCodes(int row);             // the row's character codes
std::vector<uint8_t> RowAttributes(int row);
uint8_t AttributeAt(int column, int row);  // 1-based
// The page as it stood when the virtual clock reached this time (for what a
// program shows during a pause and takes away afterwards).
void CaptureAt(uint64_t ms);
std::string CapturedCells(int row, int column, int width);
uint8_t CapturedAttributeAt(int column, int row);

const std::vector<ToneRecord>& Tones();
unsigned Bells();
uint64_t Now();

}  // namespace memory
