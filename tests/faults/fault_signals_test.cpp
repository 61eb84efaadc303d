// Real run-time faults of the processor and the kernel, each in a child
// process: the report comes up, waits for Enter and ends with end code 3.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/faults/fault_test_support.h"
#include "faults/fault_handler.h"
#include "tests/faults/real_faults.h"

using namespace faulttest;
using namespace realfault;

namespace {

int* volatile nowhere = nullptr;

int DivideByZero(int, char**) {
    StartConverter();
    return 100 / zero;
}

int OverflowTheStack(int, char**) {
    StartConverter();
    return Recurse(0);
}

int ReadThroughNull(int, char**) {
    StartConverter();
    return *nowhere;
}

int Abort(int, char**) {
    StartConverter();
    abort();
}

// Runs the program in the memory backend with typed text and Enter, shows
// the page on standard error for the parent to match and ends with the
// program's end code.
[[noreturn]] void RunAndShow(memory::ProgramMain program) {
    rlimit stack{1 << 20, 1 << 20};  // a small stack overflows quickly
    setrlimit(RLIMIT_STACK, &stack);
    memory::Reset();
    memory::Text("ok");
    memory::Enter();
    auto end = memory::Run(program);
    for (int row = 1; row <= 14; ++row) std::fprintf(stderr, "|%s\n", Row(row).c_str());
    if (end.inputExhausted) std::fprintf(stderr, "waited for more input\n");
    std::fflush(stderr);
    _exit(end.code);
}

// The report's lines up to the description, as the parent sees them.
std::string ReportPattern(int code, const char* description) {
    return "\\|\n\\|K7-Compiler v\\[1\\.1\\]: RunTime Error " + std::to_string(code) +
           " at [0-9A-F]{4}:[0-9A-F]{4}\n\\|Typ of error: " + description +
           "\n\\|\n\\|System abandoned, PC: \\$.*\\|Hit the \\[ENTER\\] key to quit to system\\.ok\n";
}

TEST(FaultSignalsDeathTest, DivisionByZero) {
    EXPECT_EXIT(RunAndShow(DivideByZero), testing::ExitedWithCode(3), ReportPattern(200, "Division by zero!"));
}

TEST(FaultSignalsDeathTest, StackOverflow) {
    EXPECT_EXIT(RunAndShow(OverflowTheStack), testing::ExitedWithCode(3),
                ReportPattern(202, "Stack overflow error!"));
}

TEST(FaultSignalsDeathTest, OtherFatalSignalsGetTheirOwnCodes) {
    EXPECT_EXIT(RunAndShow(ReadThroughNull), testing::ExitedWithCode(3),
                ReportPattern(210 + SIGSEGV, "Unknown Fatal error!"));
    EXPECT_EXIT(RunAndShow(Abort), testing::ExitedWithCode(3), ReportPattern(210 + SIGABRT, "Unknown Fatal error!"));
}

// The fault address is the faulting instruction, counted from the load
// address: it lies inside the dividing function.
TEST(FaultSignalsDeathTest, AddressIsTheFaultingInstruction) {
    auto check = [] {
        memory::Reset();
        memory::Enter();
        memory::Run(DivideByZero);
        std::string first = Row(2);
        uint32_t address = PointerValue(first.substr(first.size() - 9));
        uintptr_t function = (uintptr_t)&DivideByZero - LoadAddress();
        bool inside = address > function && address < function + 256;
        std::fprintf(stderr, inside ? "inside\n" : "outside: %s\n", first.c_str());
        _exit(0);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "^inside\n$");
}

}  // namespace
