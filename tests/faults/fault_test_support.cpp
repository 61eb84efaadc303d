/*
 * Starts a test program on a static arena with the fault handler installed, and turns the screen's
 * report back into values to compare. StartConverter hands the same arena to the toolkit at each
 * call. PointerText and PointerValue undo each other: 0x12345 is "0001:2345".
 */
#include "tests/faults/fault_test_support.h"

#include <cstdio>

#include "faults/fault_handler.h"
#include "toolkit/toolkit_startup.h"

// Defined by the linker at the start of the program image; only its address has a meaning.
extern "C" char __executable_start[];

namespace faulttest {
namespace {
alignas(16) uint8_t arena[ArenaSize];
}

void StartConverter() {
    ToolkitStart(arena, sizeof arena);
    InstallFaultExitHandler();
}

std::string Row(int row) {
    std::string s = memory::RowText(row);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

uint32_t PointerValue(const std::string& text) {
    unsigned segment = 0, offset = 0;
    // Text that is not a pointer gives 0xFFFFFFFF, the same value as "FFFF:FFFF".
    if (std::sscanf(text.c_str(), "%4X:%4X", &segment, &offset) != 2) return 0xFFFFFFFFu;
    return segment << 16 | offset;
}

uintptr_t LoadAddress() { return (uintptr_t)__executable_start; }

std::string PointerText(uint32_t value) {
    char s[16];
    std::snprintf(s, sizeof s, "%04X:%04X", value >> 16, value & 0xFFFF);
    return s;
}

uintptr_t ArenaAddress() { return (uintptr_t)arena; }

}  // namespace faulttest
