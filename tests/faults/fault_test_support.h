// Shared by the fault tests: a program start as the Converter's, and the
// read-back of the report.
#pragma once
#include <stdint.h>

#include <string>

#include "tests/support/memory_backend.h"

namespace faulttest {

inline constexpr uint32_t ArenaSize = 64 * 1024;

// The Converter's start-up up to the installed fault handler.
void StartConverter();

// A row with its trailing blanks removed.
std::string Row(int row);

// The value of a "SSSS:OOOO" pointer text as segment × 65536 + offset.
uint32_t PointerValue(const std::string& text);

// The load address the report counts from, and the report's text of an
// address counted from it.
uintptr_t LoadAddress();
std::string PointerText(uint32_t value);

// Where the arena given to the heap starts.
uintptr_t ArenaAddress();

}  // namespace faulttest
