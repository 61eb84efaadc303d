// Shared helpers of the dialog tests: a program start like the Converter's and
// conversions between test strings and counted strings.
#pragma once
#include <stdint.h>

#include <string>

#include "platform/core/counted_string.h"
#include "tests/support/memory_backend.h"
#include "tests/support/counted_text.h"

namespace dialog_test {

// Console, mouse, window stack and heap, as every program starts.
void StartProgram();


using memory::Cells;

}  // namespace dialog_test
