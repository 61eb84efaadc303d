// The window stack on a real terminal: a framed, shadowed window opened over
// the console demo's coloured page shows as the memory backend draws it, and
// closing it leaves the terminal exactly as it was before.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/memory_backend.h"
#include "tests/support/ansi_colour.h"
#include "tests/support/console_demo.h"
#include "tests/support/tmux_session.h"

namespace {

const std::string Demo = BREVIKON_DEMO;

// Polls the screen with colours until it is the expected one.
bool WaitForCapture(const TmuxSession& tmux, const std::string& expected, int timeoutMs = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (tmux.Capture(true) == expected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(WindowEndToEnd, WindowOverTheColouredPageLeavesTheScreenAsBefore) {
    REQUIRE_TMUX();
    TmuxSession tmux(Demo + "; echo ENDE $?; sleep 60");
    ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
    tmux.SendKeys({"a"});
    ASSERT_TRUE(tmux.WaitFor("Taste: [97]"));
    const std::string before = tmux.Capture(true);

    tmux.SendKeys({"F5"});
    ASSERT_TRUE(tmux.WaitFor(" Fenster ")) << tmux.Capture();
    ASSERT_TRUE(tmux.WaitFor("Eine Taste schließt das Fenster.")) << tmux.Capture();
    auto shown = ParseCapture(tmux.Capture(true));

    // The same keys on the memory backend: the program then waits with the
    // window open.
    memory::Reset();
    memory::SetMousePresent(true);
    memory::Key('a', 0x1E);
    memory::Extended(63);
    ASSERT_TRUE(memory::Run(ConsoleDemo).inputExhausted);
    ASSERT_GE(shown.size(), 25u);
    for (int row = 1; row <= 25; ++row) {
        ASSERT_EQ(shown[row - 1].size(), 80u) << "row " << row;
        std::string text;
        for (const auto& cell : shown[row - 1]) text += cell.glyph;
        EXPECT_EQ(text, memory::RowText(row)) << "row " << row;
        auto attributes = memory::RowAttributes(row);
        for (int column = 0; column < 80; ++column) {
            const auto& cell = shown[row - 1][column];
            ASSERT_EQ(cell.fg, AnsiOf(attributes[column] & 15)) << "row " << row << " column " << column + 1;
            ASSERT_EQ(cell.bg, AnsiOf(attributes[column] >> 4 & 7)) << "row " << row << " column " << column + 1;
        }
    }
    // The shadow darkened coloured cells right of the frame.
    EXPECT_EQ(memory::AttributeAt(61, 13), 0x07);  // white on brown became light grey on black
    EXPECT_NE(tmux.Capture(true), before);

    // The closing key belongs to the window: the page shows the key before it.
    tmux.SendKeys({"x"});
    EXPECT_TRUE(WaitForCapture(tmux, before)) << "before:\n" << before << "\nafter:\n" << tmux.Capture(true);

    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("ENDE 0")) << tmux.Capture();
}

}  // namespace
