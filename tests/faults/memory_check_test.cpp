// The start-up memory check and its shortage report.
#include <gtest/gtest.h>

#include "tests/faults/fault_test_support.h"
#include "faults/memory_check.h"
#include "platform/core/heap.h"
#include "toolkit/console.h"

using namespace faulttest;

namespace {

uint32_t measuredFree = 0;
FreeMemory Measured() { return FreeMemory{measuredFree, measuredFree}; }

int CheckingProgram(int, char**) {
    StartConverter();
    MeasureFreeMemory = Measured;
    CheckMemory(21234, "DozodAzade"_cp);
    WriteText("weiter"_cp);
    return 0;
}

memory::ProgramEnd RunCheck(uint32_t freeBytes) {
    memory::Reset();
    measuredFree = freeBytes;
    auto end = memory::Run(CheckingProgram);
    MeasureFreeMemory = HeapFreeMemory;
    return end;
}

TEST(MemoryCheck, GoesOnWithExactlyTheThreshold) {
    auto end = RunCheck(21234);
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(end.inputExhausted);
    EXPECT_EQ(Row(1), "weiter");
}

TEST(MemoryCheck, OneByteLessReportsAndEndsWithThreeWithoutWaiting) {
    auto end = RunCheck(21233);
    EXPECT_EQ(end.code, 3);
    EXPECT_FALSE(end.inputExhausted);  // no key was read: the script is empty
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), "Run Time Error, Modul: DozodAzade not enough memory to start program!");
    EXPECT_EQ(memory::RowText(4).substr(0, 54), "I can only access 21233 bytes from total 21233 bytes. ");
    EXPECT_EQ(Row(5), "Returned to DOS!");
    EXPECT_EQ(Row(6), "");  // neither the fault report nor anything else follows
    EXPECT_EQ(memory::AttributeAt(1, 3), 0x0F);
    EXPECT_EQ(memory::AttributeAt(1, 5), 0x0F);
}

// The default measure: the heap's own free total and largest free piece.
int ShortOnTheRealHeap(int, char**) {
    StartConverter();
    // Leave two free pieces: a hole of 1024 bytes and the rest at the end.
    void* hole = HeapGet(1024);
    HeapGet(16);
    HeapRelease(hole, 1024);
    CheckMemory(ArenaSize, "Kopf"_cp);
    return 0;
}

TEST(MemoryCheck, DefaultMeasureIsTheHeapsFreeTotalAndLargestPiece) {
    memory::Reset();
    auto end = memory::Run(ShortOnTheRealHeap);
    EXPECT_EQ(end.code, 3);
    EXPECT_EQ(Row(3), "Run Time Error, Modul: Kopf not enough memory to start program!");
    std::string expected = "I can only access " + std::to_string(HeapFreeTotal()) + " bytes from total " +
                           std::to_string(HeapLargestFree()) + " bytes. ";
    EXPECT_EQ(memory::RowText(4).substr(0, expected.size()), expected);
    EXPECT_EQ(HeapFreeTotal(), HeapLargestFree() + 1024);
}

}  // namespace
