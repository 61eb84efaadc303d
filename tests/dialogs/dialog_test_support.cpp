#include "dialog_test_support.h"

#include "toolkit/toolkit_startup.h"

namespace dialog_test {

namespace {
alignas(16) uint8_t Arena[512 * 1024];
}  // namespace

void StartProgram() {
    ToolkitStart(Arena, sizeof Arena);
}

String Counted(const std::string& bytes) {
    String s;
    s.len = 0;
    for (char c : bytes) s.Append((uint8_t)c);
    return s;
}

std::string Bytes(StringRef s) { return std::string((const char*)s.ch, s.len); }

}  // namespace dialog_test
