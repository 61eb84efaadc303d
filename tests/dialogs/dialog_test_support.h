// Shared helpers of the dialog tests: a program start like the Converter's and
// conversions between test strings and counted strings.
#pragma once
#include <stdint.h>

#include <string>

#include "platform/counted_string.h"
#include "platform/memory_backend.h"

namespace dialog_test {

// Console, mouse, window stack and heap, as every program starts.
void StartProgram();

// ASCII and code-page-437 bytes in both directions (no conversion).
String Counted(const std::string& bytes);
std::string Bytes(StringRef s);

// Text of row `row` from column `column` on, `width` glyphs (UTF-8).
std::string Cells(int row, int column, int width);

// The page as it stood when the last pause of a second or more began (the
// test program is linked with a wrapper around Pause that records it), read
// like RowText and Cells.
void RecordPausedPage();
std::string PausedRowText(int row);
std::string PausedCells(int row, int column, int width);
uint8_t PausedAttributeAt(int column, int row);

}  // namespace dialog_test
