// The fault report of a real fault on a real terminal (tmux): shown on the
// program's screen in its colours, left readable on the normal screen after
// the program has ended, and the terminal back in cooked mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/tmux_session.h"

namespace {

const std::string Helper = FAULT_HELPER;

int RowOf(const std::vector<std::string>& lines, const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0) return (int)i;
    return -1;
}

struct FaultCase {
    const char* what;
    const char* firstLine;
    const char* typeLine;
};

class FaultEndToEnd : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultEndToEnd, ReportStaysOnTheNormalScreenAndTheTerminalIsCookedAgain) {
    REQUIRE_TMUX();
    const FaultCase& c = GetParam();
    // A tall pane, so that the report and stty's lines fit on one screen.
    TmuxSession tmux(Helper + " " + c.what + "; echo ENDE $?; stty -a; sleep 30", 80, 50);
    const std::string prompt = "Hit the [ENTER] key to quit to system.";
    ASSERT_TRUE(tmux.WaitFor(prompt)) << tmux.Capture();
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
    tmux.SendText("abc");
    ASSERT_TRUE(tmux.WaitFor(prompt + "abc")) << tmux.Capture();

    // White text, and the answer echoed in light magenta.
    auto cells = ParseCapture(tmux.Capture(true));
    int row = RowOf(tmux.Lines(), prompt);
    ASSERT_GE(row, 0);
    EXPECT_EQ(cells[row][0].glyph, "H");
    EXPECT_EQ(cells[row][0].fg, 15);
    EXPECT_EQ(cells[row][38].glyph, "a");
    EXPECT_EQ(cells[row][38].fg, 13);

    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("ENDE 3")) << tmux.Capture();
    ASSERT_TRUE(tmux.WaitFor("min = 1")) << tmux.Capture();

    // The report above the shell's next output, on the normal screen.
    auto lines = tmux.Lines();
    int first = RowOf(lines, c.firstLine), type = RowOf(lines, c.typeLine), hit = RowOf(lines, prompt + "abc"),
        end = RowOf(lines, "ENDE 3");
    ASSERT_GE(first, 0) << tmux.Capture();
    EXPECT_EQ(type, first + 1);
    EXPECT_EQ(RowOf(lines, "System abandoned, PC: $"), first + 3);
    EXPECT_EQ(RowOf(lines, "Max. free memory    : "), first + 7);
    EXPECT_EQ(hit, first + 9);
    EXPECT_GT(end, hit);

    std::string screen = ' ' + tmux.Capture();
    std::replace(screen.begin(), screen.end(), '\n', ' ');
    for (const char* flag : {"icanon", "echo", "isig", "icrnl", "ixon", "iexten", "opost"}) {
        EXPECT_NE(screen.find(std::string(" ") + flag + " "), std::string::npos) << flag << " is off\n" << screen;
        EXPECT_EQ(screen.find(std::string(" -") + flag + " "), std::string::npos) << flag << " is off\n" << screen;
    }
    EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"), "0 1 0 0");
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultEndToEnd,
                         testing::Values(FaultCase{"divide", "K7-Compiler v[1.1]: RunTime Error 200 at ",
                                                   "Typ of error: Division by zero!"},
                                         FaultCase{"stack", "K7-Compiler v[1.1]: RunTime Error 202 at ",
                                                   "Typ of error: Stack overflow error!"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
