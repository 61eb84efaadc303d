// The dialogs' start-up: memory check, break handling, window stack reset.
#include <gtest/gtest.h>

#include "tests/dialogs/dialog_test_support.h"
#include "dialogs/dialogs_startup.h"
#include "faults/memory_check.h"
#include "toolkit/console.h"
#include "toolkit/window_stack.h"

using namespace dialog_test;

namespace {

uint32_t freeBytes;
FreeMemory Measured() { return FreeMemory{freeBytes, freeBytes}; }

// Starts the dialogs with a window open, then reads one key.
int StartupProgram(int, char**) {
    StartProgram();
    OpenWindow("W"_cp, 10, 5, 30, 10);
    DialogsStart();
    if (BreakHandling) return 10;
    if (WindowCount != 0) return 11;
    return ReadKey();  // a break now is only the code 3
}

class DialogsStartup : public ::testing::Test {
  protected:
    void SetUp() override {
        memory::Reset();
        MeasureFreeMemory = Measured;
    }
    void TearDown() override { MeasureFreeMemory = HeapFreeMemory; }
};

TEST_F(DialogsStartup, EnoughMemoryGoesOnWithBreakOffAndNoWindows) {
    freeBytes = 21234;
    memory::Break();
    auto end = memory::Run(StartupProgram);
    EXPECT_EQ(end.code, 3);  // the key read gave the break's code
    EXPECT_EQ(memory::RowText(1).find("Run Time Error"), std::string::npos);
}

TEST_F(DialogsStartup, ShortageReportsTheModuleAndEndsWith3) {
    freeBytes = 21233;
    memory::Break();  // never read
    auto end = memory::Run(StartupProgram);
    EXPECT_EQ(end.code, 3);
    EXPECT_FALSE(end.inputExhausted);
    EXPECT_EQ(memory::RowText(3).substr(0, 69), "Run Time Error, Modul: DozodAzade not enough memory to start program!");
    EXPECT_EQ(memory::RowText(4).substr(0, 54), "I can only access 21233 bytes from total 21233 bytes. ");
    EXPECT_EQ(memory::RowText(5).substr(0, 16), "Returned to DOS!");
}

}  // namespace
