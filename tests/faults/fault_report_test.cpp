// The fault report through the memory backend: the description table, the
// report's lines, and the end codes that pass without it.
#include <gtest/gtest.h>

#include <string>

#include "tests/faults/fault_test_support.h"
#include "faults/fault_handler.h"
#include "platform/core/exit_path.h"
#include "platform/core/heap.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"
#include "toolkit/window_stack.h"

using namespace faulttest;

namespace {

std::string Utf8Of(const String& s) {
    std::string out;
    for (unsigned i = 0; i < s.len; ++i) out += (char)s.ch[i];  // the texts are plain ASCII
    return out;
}

struct DescriptionRange {
    int from, to;
    const char* text;  // "" for no description
};

// Codes 0 to 3 and 255 are left out: OrderlyEndCodesPassWithoutTheReport covers them as ends that
// show no report.
const DescriptionRange Descriptions[] = {
    {-40000, -1, ""},
    {4, 4, "Too many open files (no handles left)."},
    {5, 5, "File Access denied."},
    {6, 6, "Invalid handle."},
    {7, 7, "Memory control blocks destroyed"},
    {8, 8, "Insufficient memory"},
    {9, 9, "Invalid memory block address."},
    {10, 10, "Invalid environment."},
    {11, 11, "Invalid format."},
    {12, 12, "Invalid access code mode."},
    {13, 13, "Invalid data."},
    {14, 14, "Error !"},
    {15, 15, "Invalid drive was specified."},
    {16, 16, "Attempt to remove current directory."},
    {17, 17, "Not same device, can not rename."},
    {18, 18, "No more files."},
    {19, 99, "Unknown DOS error!"},
    {100, 100, "Disk read error!"},
    {101, 101, "Disk write error!"},
    {102, 102, "File is not assigned!"},
    {103, 103, "File is not open!"},
    {104, 104, "File is not open for input!"},
    {105, 105, "File is not open for output!"},
    {106, 106, "Invalid numeric format!"},
    {107, 149, "Unknown File error!"},
    {150, 150, "Disk is write protected!!!"},
    {151, 151, "Unknown Unit!"},
    {152, 152, "Drive is not ready!"},
    {153, 153, "Unknown Dos-Command!"},
    {154, 154, "Crosscheck error in data!"},
    {155, 155, ""},
    {156, 156, "Disk seek error!"},
    {157, 157, "Unknown media type!"},
    {158, 158, "Can`t find sector"},
    {159, 159, "Printer is out of paper!"},
    {160, 160, "Disk write fault"},
    {161, 161, "Disk read fault!"},
    {162, 162, "Undefinded Hardware failure!"},
    {163, 199, "Unknown Critical Error!"},
    {200, 200, "Division by zero!"},
    {201, 201, "Range check error!"},
    {202, 202, "Stack overflow error!"},
    {203, 203, "Heap overflow error! Not enough memory!"},
    {204, 207, ""},
    {208, 208, "Overlay manager is not installed!"},
    {209, 209, "Overlay file read error - File is damaged!"},
    {210, 254, "Unknown Fatal error!"},
    {256, 40000, ""},
};

TEST(FaultDescription, EveryRangeOfTheTable) {
    for (const auto& range : Descriptions) {
        // Both ends and a point inside, plus every code of the short ranges.
        for (int code : {range.from, (range.from + range.to) / 2, range.to}) {
            EXPECT_EQ(Utf8Of(FaultDescription(code)), range.text) << "end code " << code;
        }
        // Ranges whose ends differ by less than 60 are walked in full, such as 107 to 149. The two
        // outer ranges and 19 to 99 get only the three points above, for the latter the codes 19,
        // 59 and 99.
        if (range.to - range.from < 60) {
            for (int code = range.from; code <= range.to; ++code)
                EXPECT_EQ(Utf8Of(FaultDescription(code)), range.text) << "end code " << code;
        }
    }
}

// The high byte is dropped: 0x0302 reads as 2 and 0x0112 as 0x12, which is 18. A code without a
// text of its own gives "Error !" here, while FaultDescription has "Unknown DOS error!" for 19 and
// 99.
TEST(DosErrorText, OnlyTheLowByteCounts) {
    EXPECT_EQ(Utf8Of(DosErrorText(2)), "File not found.");
    EXPECT_EQ(Utf8Of(DosErrorText(3)), "Path not found.");
    EXPECT_EQ(Utf8Of(DosErrorText(0x0302)), "File not found.");
    EXPECT_EQ(Utf8Of(DosErrorText(0x0112)), "No more files.");
    for (uint16_t code : {0, 1, 14, 19, 99, 255, 0x0100})
        EXPECT_EQ(Utf8Of(DosErrorText(code)), "Error !") << "code " << code;
}

// One program for the report tests: the fault to raise comes from here.
int faultCode = 0;
// Printed as given, without taking off the load address: 0x12345 becomes 0001:2345, its upper and
// lower 16 bits in hex.
uintptr_t faultAddress = 0;
bool viaFault = true;
// Must be cleared before each run, or the exit procedure of an earlier run would still count.
bool previousRan = false;

void PreviousExitProcedure() { previousRan = true; }

int FaultingProgram(int, char**) {
    StartConverter();
    // Something that was installed before the handler, and something on
    // the screen that the report would clear.
    ExitProc = PreviousExitProcedure;
    // StartConverter has installed the handler once already, but the assignment above replaced
    // ExitProc. Installing it again puts the handler ahead of PreviousExitProcedure, which still
    // runs after an orderly end and is left out after a fault.
    InstallFaultExitHandler();
    // Moves the heap pointer away from the origin, so that the report test can tell the two values
    // apart.
    HeapGet(1000);
    WriteText("Inhalt"_cp);
    if (viaFault) FaultExit(faultCode, faultAddress);
    ExitProgram(faultCode);
}

// Queues two lines of input before the program starts. The prompt may take only xyz and the first
// Enter; weiter is there to be noticed if it reads on.
memory::ProgramEnd RunFault(int code, bool fault, uintptr_t address = 0x12345) {
    memory::Reset();
    faultCode = code;
    viaFault = fault;
    faultAddress = address;
    previousRan = false;
    memory::Text("xyz");
    memory::Enter();
    memory::Text("weiter");
    memory::Enter();
    return memory::Run(FaultingProgram);
}

struct ReportCase {
    int code;
    const char* typeLine;
};

void PrintTo(const ReportCase& c, std::ostream* out) { *out << "end code " << c.code; }

class FaultReport : public testing::TestWithParam<ReportCase> {};

TEST_P(FaultReport, ShowsEveryLineAndEndsWithThreeAtTheFirstEnter) {
    const ReportCase& c = GetParam();
    auto end = RunFault(c.code, true);
    ASSERT_FALSE(end.inputExhausted);
    EXPECT_EQ(end.code, 3);
    EXPECT_FALSE(previousRan);  // the previous exit procedure is not put back

    // Without a description the blank row after the type line is missing too, so the later rows
    // move up by one: the prompt is in row 11 for code 200 and in row 10 for code 155.
    bool described = std::string(c.typeLine) != "Typ of error:";
    int row = 1;
    EXPECT_EQ(Row(row++), "");
    EXPECT_EQ(Row(row++), "K7-Compiler v[1.1]: RunTime Error " + std::to_string(c.code) + " at 0001:2345");
    EXPECT_EQ(Row(row++), c.typeLine);
    if (described) {
        EXPECT_EQ(Row(row++), "");
    }
    EXPECT_EQ(Row(row++), "System abandoned, PC: $" + PointerText((uint32_t)LoadAddress()));
    EXPECT_EQ(Row(row++), "Exit procedurechain : $0000:0000");

    // Declarators are initialised from left to right, so the three row++ read consecutive rows, 7
    // to 9 when there is a description.
    std::string origin = Row(row++), top = Row(row++), largest = Row(row++);
    // A wrong label has to stop the test here, because substr(23) throws on a shorter string and
    // std::stoul on text that is not a number.
    ASSERT_EQ(origin.substr(0, 23), "Heap origin at      : $");
    ASSERT_EQ(top.substr(0, 23), "Heap pointer at     : $");
    ASSERT_EQ(largest.substr(0, 22), "Max. free memory    : ");
    // Origin and top are counted from the load address like the fault
    // address; the heap's single free piece runs from the top to the end of
    // the arena.
    uint32_t originValue = PointerValue(origin.substr(23));
    uint32_t topValue = PointerValue(top.substr(23));
    EXPECT_EQ(originValue, (uint32_t)(ArenaAddress() - LoadAddress()));
    EXPECT_GT(topValue, originValue + 1000);
    // Used and free bytes must fill the arena of 65536 exactly: a heap pointer 1200 above the
    // origin goes with a largest piece of 64336.
    EXPECT_EQ(topValue - originValue + std::stoul(largest.substr(22)), ArenaSize);

    EXPECT_EQ(Row(row++), "");
    EXPECT_EQ(Row(row), "Hit the [ENTER] key to quit to system.xyz");
    EXPECT_EQ(memory::AttributeAt(1, 2), 0x0F);
    // The prompt is 38 characters long, so column 38 holds its full stop and column 39 the x of
    // xyz.
    EXPECT_EQ(memory::AttributeAt(38, row), 0x0F);
    EXPECT_EQ(memory::AttributeAt(39, row), 0x0D);  // the typed answer in light magenta
    EXPECT_EQ(Row(row + 1), "");
    EXPECT_EQ(Row(row + 2), "");
    EXPECT_EQ(Row(row + 3), "");  // nothing more is printed
}

INSTANTIATE_TEST_SUITE_P(Codes, FaultReport,
                         testing::Values(ReportCase{200, "Typ of error: Division by zero!"},
                                         ReportCase{101, "Typ of error: Disk write error!"},
                                         ReportCase{180, "Typ of error: Unknown Critical Error!"},
                                         ReportCase{14, "Typ of error: Error !"},
                                         ReportCase{155, "Typ of error:"},
                                         ReportCase{205, "Typ of error:"},
                                         ReportCase{-1, "Typ of error:"},
                                         ReportCase{256, "Typ of error:"}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -1 becomes Minus1.
                             int code = info.param.code;
                             return code < 0 ? "Minus" + std::to_string(-code) : std::to_string(code);
                         });

// No Enter is queued, so the break key alone has to end the prompt, and it is echoed as ^C.
// faultAddress is not set here, which does not matter because the address is not compared.
TEST(FaultReport, PromptEndedByTheBreakKeyStillEndsAsAFault) {
    memory::Reset();
    faultCode = 200;
    viaFault = true;
    previousRan = false;
    memory::Text("ab");
    memory::Break();
    auto end = memory::Run(FaultingProgram);
    EXPECT_FALSE(end.inputExhausted);
    EXPECT_EQ(end.code, 3);
    EXPECT_FALSE(previousRan);
    EXPECT_EQ(Row(11), "Hit the [ENTER] key to quit to system.ab^C");
}

TEST(FaultReport, OrderlyEndCodesPassWithoutTheReport) {
    for (int code : {0, 1, 2, 3, 255}) {
        auto end = RunFault(code, false);
        EXPECT_EQ(end.code, code);
        EXPECT_FALSE(end.inputExhausted);
        EXPECT_EQ(Row(1), "Inhalt") << "end code " << code;
        EXPECT_TRUE(previousRan) << "end code " << code;  // the chain goes on
    }
}

// The code alone does not decide: both runs use the same program with code 4 and differ only in
// viaFault, that is, in ExitProgram or FaultExit.
TEST(FaultReport, OrderlyStopWithFourPassesButAFaultWithFourIsReported) {
    auto end = RunFault(4, false);
    EXPECT_EQ(end.code, 4);
    EXPECT_EQ(Row(1), "Inhalt");
    EXPECT_TRUE(previousRan);

    end = RunFault(4, true);
    EXPECT_EQ(end.code, 3);
    EXPECT_EQ(Row(3), "Typ of error: Too many open files (no handles left).");
}

// ExitProgram is given no address, so the report prints zeros although RunFault has set
// faultAddress to 0x12345.
TEST(FaultReport, OtherOrderlyEndCodesAreReportedWithoutAnAddress) {
    auto end = RunFault(42, false);
    EXPECT_EQ(end.code, 3);
    EXPECT_EQ(Row(2), "K7-Compiler v[1.1]: RunTime Error 42 at 0000:0000");
    EXPECT_EQ(Row(3), "Typ of error: Unknown DOS error!");
}

// The seven characters of the title do not fit a window with these corners, so OpenWindow ends the
// program and the return is not reached.
int TooLongWindowTitle(int, char**) {
    StartConverter();
    OpenWindow("Zu lang"_cp, 10, 10, 14, 12);
    return 0;
}

// Code 4 from an orderly stop passes the handler, so the window's own two lines stay on the screen
// instead of being cleared for a report.
TEST(FaultReport, WindowFaultMessageStaysWithItsOwnCode) {
    memory::Reset();
    memory::Enter();
    auto end = memory::Run(TooLongWindowTitle);
    EXPECT_EQ(end.code, 4);
    EXPECT_EQ(Row(1), "Programm interner Fehler!");
    EXPECT_EQ(Row(2), "Fenster-Fehler ==> Überschrift des Fensters zu lang");
}

// Cells count from 0, so AdapterCells is the first index out of range.
int RangeFault(int, char**) {
    StartConverter();
    VideoCell(AdapterCells) = 0;
    return 0;
}

int HeapFault(int, char**) {
    StartConverter();
    HeapGet(ArenaSize);
    return 0;
}

// The place of these faults depends on the build, so the address is only required to differ from
// the 0000:0000 that an orderly code gets.
TEST(FaultReport, PlatformRangeAndHeapFaultsAreReportedAtTheirPlace) {
    struct {
        memory::ProgramMain program;
        int code;
        const char* typeLine;
    } cases[] = {{RangeFault, 201, "Typ of error: Range check error!"},
                 {HeapFault, 203, "Typ of error: Heap overflow error! Not enough memory!"}};
    for (auto& c : cases) {
        memory::Reset();
        memory::Enter();
        auto end = memory::Run(c.program);
        EXPECT_EQ(end.code, 3);
        std::string first = Row(2);
        std::string head = "K7-Compiler v[1.1]: RunTime Error " + std::to_string(c.code) + " at ";
        ASSERT_EQ(first.substr(0, head.size()), head);
        EXPECT_NE(first.substr(head.size()), "0000:0000");
        EXPECT_EQ(Row(3), c.typeLine);
    }
}

}  // namespace
