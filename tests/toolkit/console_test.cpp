// The console services driven through the memory backend.
#include <gtest/gtest.h>

#include "platform/core/exit_path.h"
#include "tests/support/memory_backend.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"

namespace {

// Small programs for the tests; each starts the console like a real program.
int WriteControls(int, char**) {
    ConsoleStart();
    WriteText("abc"_cp);
    // Backspace only moves the cursor, here from column 4 to 2 in two steps; the c stays and shows
    // up in the expected "YXc".
    WriteChar(8);
    WriteChar(8);
    WriteChar('X');  // over the b
    WriteChar(13);
    WriteChar('Y');  // over the a
    // A line feed keeps the column: Y left the cursor in column 2, so Z lands in column 2 of row
    // 2.
    WriteChar(10);
    WriteChar('Z');  // one row down, same column
    WriteChar(7);
    MoveCursor(1, 5);
    WriteChar(8);  // not past the left edge
    WriteChar('L');
    return 0;
}

TEST(Console, ControlCharactersActInsteadOfShowing) {
    memory::Reset();
    auto end = memory::Run(WriteControls);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(memory::RowText(1).substr(0, 3), "YXc");
    EXPECT_EQ(memory::RowText(2).substr(0, 3), " Z ");
    EXPECT_EQ(memory::RowText(5).substr(0, 1), "L");
    EXPECT_EQ(memory::Bells(), 1u);
}

int WrapAndScroll(int, char**) {
    ConsoleStart();
    // Differs from the page's 0x07, so that the test can tell cells the window touched from those
    // around it.
    CurrentAttribute = 0x1E;
    SetTextWindow(11, 5, 20, 7);  // 10 columns, 3 rows
    ClearWindow();
    // Ten of the twelve characters fill the first row and "ab" goes to the second, leaving the
    // cursor in column 3. Cursor positions count from the window's corner, not the page's.
    WriteText("0123456789ab"_cp);  // wraps after 10
    EXPECT_EQ(CursorColumn(), 3);
    EXPECT_EQ(CursorRow(), 2);
    EndLine();
    WriteText("third"_cp);
    // "third" stands in the last of the three rows, so this line end pushes out "0123456789" and
    // moves "ab" up to page row 5.
    EndLine();  // scrolls: first row leaves the window
    WriteText("fourth"_cp);
    return 0;
}

TEST(Console, WrapsAtTheRightEdgeAndScrollsInsideTheWindow) {
    memory::Reset();
    auto end = memory::Run(WrapAndScroll);
    ASSERT_EQ(end.code, 0);
    // substr counts from 0, so (10, 10) is page columns 11 to 20, the width of the window.
    EXPECT_EQ(memory::RowText(5).substr(10, 10), "ab        ");
    EXPECT_EQ(memory::RowText(6).substr(10, 10), "third     ");
    EXPECT_EQ(memory::RowText(7).substr(10, 10), "fourth    ");
    // Nothing outside the window moved or changed colour.
    EXPECT_EQ(memory::RowText(4), std::string(80, ' '));
    // Columns 10 and 21 are the direct neighbours of the window on either side.
    EXPECT_EQ(memory::AttributeAt(10, 6), 0x07);
    EXPECT_EQ(memory::AttributeAt(21, 6), 0x07);
    EXPECT_EQ(memory::AttributeAt(11, 7), 0x1E);  // the scrolled-in row is blank in the current colour
}

int WindowBounds(int, char**) {
    ConsoleStart();
    struct Case { int x1, y1, x2, y2; bool accepted; } cases[] = {
        {1, 1, 80, 25, true}, {5, 5, 5, 5, true},   {0, 1, 80, 25, false}, {1, 0, 80, 25, false},
        {1, 1, 81, 25, false}, {1, 1, 80, 26, false}, {6, 1, 5, 25, false},  {1, 6, 80, 5, false},
    };
    for (auto& c : cases) {
        SetTextWindow(1, 1, 80, 25);
        // Gives WindowMin a value that none of the cases would set, so an unchanged WindowMin
        // means that the call was refused.
        SetTextWindow(2, 2, 40, 10);
        uint16_t before = WindowMin;
        SetTextWindow(c.x1, c.y1, c.x2, c.y2);
        bool accepted = WindowMin != before || (c.x1 == 2 && c.y1 == 2);
        EXPECT_EQ(accepted, c.accepted) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    // Cursor moves outside the window are ignored.
    SetTextWindow(10, 10, 20, 12);
    // The only valid move, as the window has 11 columns and 3 rows. The next three each miss by
    // one: right, bottom and left.
    MoveCursor(3, 2);
    MoveCursor(12, 1);
    MoveCursor(1, 4);
    MoveCursor(0, 1);
    return 0;
}

TEST(Console, TextWindowBoundsRule) {
    memory::Reset();
    EXPECT_EQ(memory::Run(WindowBounds).code, 0);
    // The console's state outlasts Run, so the position left by the one accepted move can be
    // checked here.
    EXPECT_EQ(CursorColumn(), 3);
    EXPECT_EQ(CursorRow(), 2);
}

int ReadKeysIntoRow(int, char**) {
    ConsoleStart();
    // Three keys give five codes, because each extended key takes two reads. KeyWaiting must
    // therefore hold between the 0 and the scan code as well.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(KeyWaiting()) << i;
        WriteNumber(ReadKey());
        WriteChar(',');
    }
    EXPECT_FALSE(KeyWaiting());
    return 0;
}

TEST(Console, ExtendedKeyGivesZeroThenItsScanCode) {
    memory::Reset();
    memory::Extended(59);
    memory::Key('a');
    memory::Extended(103);
    auto end = memory::Run(ReadKeysIntoRow);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(memory::RowText(1).substr(0, 14), "0,59,97,0,103,");
}

int ReadOneLine(int, char**) {
    ConsoleStart();
    String line;
    ReadLine(line);
    WriteChar('[');
    WriteText(line);
    WriteChar(']');
    // The row travels out as the exit code, which lets the test see that Enter moved the cursor to
    // row 2.
    return CursorRow();
}

TEST(Console, LineInputEditsAndEchoes) {
    memory::Reset();
    memory::Text("abx");
    // Takes back the x, so that the c typed later follows "ab".
    memory::Key(8);
    memory::Extended(72);  // ignored
    memory::Text("c");
    memory::Enter();
    auto end = memory::Run(ReadOneLine);
    EXPECT_EQ(end.code, 2);  // Enter ended the echoed line
    EXPECT_EQ(memory::RowText(1).substr(0, 4), "abc ");
    EXPECT_EQ(memory::RowText(2).substr(0, 5), "[abc]");
}

TEST(Console, LineInputEscapeClearsAndLengthIsLimited) {
    memory::Reset();
    memory::Text("wrong");
    memory::Escape();
    // Four more than the line takes: 126 are kept, and the rest must be neither stored nor echoed.
    memory::Text(std::string(130, 'k'));
    memory::Enter();
    auto end = memory::Run(ReadOneLine);
    EXPECT_FALSE(end.inputExhausted);
    // The echo runs over the row end, 80 characters in row 1 and 46 in row 2, so both rows are
    // joined before comparing.
    std::string shown = memory::RowText(1) + memory::RowText(2);
    EXPECT_EQ(shown.substr(0, 126), std::string(126, 'k'));
    EXPECT_EQ(shown.substr(126, 4), "    ");
}

int ReadUntilBreak(int, char**) {
    ConsoleStart();
    WriteText("x"_cp);
    uint8_t c = ReadKey();
    // The 10 keeps a normal return apart from a break: reading the q (113) would end with 123, not
    // 255.
    return 10 + c;
}

TEST(Console, BreakEndsWithCaretCWhileOn) {
    memory::Reset();
    memory::Break();
    memory::Key('q');
    auto end = memory::Run(ReadUntilBreak);
    EXPECT_EQ(end.code, 255);
    EXPECT_EQ(memory::RowText(1).substr(0, 3), "x^C");
}

int ReadBreakSwitchedOff(int, char**) {
    ConsoleStart();
    BreakHandling = false;
    // The key itself becomes the exit code, so the test sees the 3 directly.
    return ReadKey();
}

TEST(Console, BreakGivesThreeWhileOff) {
    memory::Reset();
    memory::Break();
    EXPECT_EQ(memory::Run(ReadBreakSwitchedOff).code, 3);
}

int ModeSwitch(int, char**) {
    ConsoleStart();
    // Colour, window and text are all changed first, so that the mode switch has each of them to
    // undo.
    CurrentAttribute = 0x4E;
    SetTextWindow(5, 5, 10, 10);
    WriteText("junk"_cp);
    SetColourTextMode();
    return 0;
}

TEST(Console, ColourModeSwitchRestoresStartColourAndClears) {
    // Blanks (0x20) with attribute 0x17 in the high byte; the console has to pick up its start
    // colour from this page.
    std::vector<uint16_t> cells(PageCells, 0x1720);
    for (bool mono : {false, true}) {
        // Needed in each round, as it also puts back the colour display and the blank page.
        memory::Reset();
        memory::SetMonochrome(mono);
        memory::SetStartScreen(cells, 0, 0);
        EXPECT_EQ(memory::Run(ModeSwitch).code, 0);
        EXPECT_EQ(CurrentVideoMode(), mono ? 7 : 3);
        EXPECT_EQ(CursorColumn(), 1) << mono;
        EXPECT_EQ(CursorRow(), 1) << mono;
        EXPECT_EQ(CurrentAttribute, 0x17) << mono;
        EXPECT_EQ(WindowMin, 0) << mono;
        // Row in the high byte and column in the low one, both from 0: the bottom right corner of
        // the 80 × 25 page.
        EXPECT_EQ(WindowMax, 24 << 8 | 79) << mono;
        EXPECT_EQ(memory::RowText(5), std::string(80, ' ')) << mono;
    }
}

int WaitsForever(int, char**) {
    ConsoleStart();
    ReadKey();
    return 0;
}

TEST(Console, ProgramWaitingForUnscriptedInputIsStopped) {
    memory::Reset();
    // The script is empty, so the first ReadKey can never be served; Run must still return instead
    // of hanging the test.
    auto end = memory::Run(WaitsForever);
    EXPECT_TRUE(end.inputExhausted);
}

}  // namespace
