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

using memory::Cells;

}  // namespace dialog_test
