// The screen helpers through the memory backend: colours on colour and
// monochrome screens, centred lines, boxes, blank blocks, the yes/no prompt
// and the alarm.
#include <gtest/gtest.h>

#include "tests/support/memory_backend.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace {

// One call of a colour setter. The attribute bytes hold the foreground in the low four bits, the
// background in the next three and blink in the top bit.
struct ColourCase {
    bool mono;
    bool back;  // SetBackColour, else SetTextColour
    uint8_t before, colour, after;
};
// Hands the current row to the program, which as a plain function can't capture the loop variable.
ColourCase colourCase;

// On a colour screen SetTextColour keeps the background and drops blink, while SetBackColour keeps
// foreground and blink. On a monochrome screen both reduce the colour to the few that can be
// shown.
TEST(ScreenUtils, ColourSettersOnColourAndMonochromeScreens) {
    // Worked through: text colour 30 is cut to 30 & 15 = 14, so 17h becomes 1Eh. Background 15 is
    // cut to 15 & 7 = 7, so 1Eh becomes 7Eh. Background 3 on 8Eh keeps the blink bit and gives
    // BEh.
    const ColourCase cases[] = {
        {false, false, 0x17, 30, 0x1E},   // low four bits only
        {false, false, 0x97, 4, 0x14},    // blink bit cleared
        {false, false, 0x4F, 0, 0x40},
        {true, false, 0x07, 0, 0x00},     // black stays black
        {true, false, 0x70, 14, 0x7F},    // every other colour is bright white
        {true, false, 0x07, 1, 0x0F},
        {false, true, 0x8E, 3, 0xBE},     // foreground and blink stay
        {false, true, 0x1E, 15, 0x7E},    // three bits only
        {true, true, 0x0F, 7, 0x7F},      // light grey stays
        {true, true, 0x7F, 1, 0x0F},      // every other background is black
        {true, true, 0x8F, 0, 0x8F},
    };
    for (const ColourCase& c : cases) {
        memory::Reset();
        memory::SetMonochrome(c.mono);
        colourCase = c;
        auto end = memory::Run(+[](int, char**) {
            StartToolkit();
            // Set after the start-up, so that the setter works on exactly this value.
            CurrentAttribute = colourCase.before;
            if (colourCase.back)
                SetBackColour(colourCase.colour);
            else
                SetTextColour(colourCase.colour);
            return 0;
        });
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(CurrentAttribute, c.after) << c.mono << c.back << " " << (int)c.before << " " << (int)c.colour;
    }
}

TEST(ScreenUtils, WriteCentredLeansLeftAndLeavesTheCursor) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        // A known position away from the written rows, so that any cursor movement by WriteCentred
        // shows.
        MoveCursor(3, 3);
        CurrentAttribute = 0x2F;
        WriteCentred(5, "seven.."_cp);
        WriteCentred(6, "even"_cp);
        String wide;
        // Ninety characters, ten more than a row holds. The cell at column 80 gets the one with i
        // = 79, and 79 % 26 = 1 makes that a 'b'.
        wide.len = 90;
        for (int i = 0; i < 90; ++i) wide.ch[i] = (uint8_t)('a' + i % 26);
        WriteCentred(8, wide);
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(CursorColumn(), 3);
    EXPECT_EQ(CursorRow(), 3);
    // Seven characters leave 73 free cells, 36 on the left and 37 on the right. Row strings count
    // from 0, so column 37 is index 36.
    EXPECT_EQ(memory::RowText(5).substr(36, 7), "seven..");  // column 37
    EXPECT_EQ(memory::RowText(5)[35], ' ');
    EXPECT_EQ(memory::AttributeAt(37, 5), 0x2F);
    // The cell before the text keeps its old colour: only the text itself is written, with no
    // padding around it.
    EXPECT_EQ(memory::AttributeAt(36, 5), 0x07);
    EXPECT_EQ(memory::RowText(6).substr(38, 4), "even");  // column 39
    // Wider than the row: from column 1, cut at column 80.
    EXPECT_EQ(memory::RowText(8).substr(0, 3), "abc");
    EXPECT_EQ(memory::RowText(8)[79], 'b');
    EXPECT_EQ(TrimmedRow(9), "");
}

TEST(ScreenUtils, DrawBoxOnTheWholeScreen) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        CurrentAttribute = 0x1B;
        DrawBox(1, 1, 80, 4);
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    // Behind the bottom-right corner: wrapped to the next row.
    EXPECT_EQ(CursorColumn(), 1);
    // The bottom-right corner goes through the cursor at column 80, which then moves on to column
    // 1 of row 5.
    EXPECT_EQ(CursorRow(), 5);
    // RowText gives UTF-8, in which each frame character takes three bytes. RowCodes gives one
    // byte per cell, so the checks by column below use that.
    EXPECT_EQ(memory::RowText(1), "╔" + [] { std::string s; for (int i = 0; i < 78; ++i) s += "═"; return s; }() + "╗");
    for (int row = 2; row <= 3; ++row) EXPECT_EQ(memory::RowText(row), "║" + std::string(78, ' ') + "║");
    EXPECT_EQ(memory::RowCodes(4)[0], (char)200);
    EXPECT_EQ(memory::RowCodes(4).substr(1, 78), std::string(78, (char)205));
    EXPECT_EQ(memory::RowCodes(4)[79], (char)188);
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(memory::AttributeAt(1, row), 0x1B);
        EXPECT_EQ(memory::AttributeAt(80, row), 0x1B);
    }
    // The interior keeps its old colour: DrawBox writes the frame and fills nothing.
    EXPECT_EQ(memory::AttributeAt(2, 2), 0x07);
}

// The edges go through the cursor, relative to the text window; the sides
// and the bottom-left corner go to the absolute position.
TEST(ScreenUtils, DrawBoxInsideATextWindowMixesRelativeAndAbsoluteParts) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        // Column 1 of this window is column 11 of the screen, so relative and absolute parts of
        // the box land ten columns apart.
        SetTextWindow(11, 1, 80, 25);
        DrawBox(1, 1, 5, 3);
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    // Fifteen bytes are five frame characters of three bytes each, at screen columns 11 to 15.
    EXPECT_EQ(memory::RowText(1).substr(10, 15), "╔═══╗");
    EXPECT_EQ(memory::RowText(2).substr(0, 3), "║");
    // Index 4 is screen column 5: the right side stands at the absolute X2, not at column 15.
    EXPECT_EQ(memory::RowCodes(2)[4], (char)186);
    EXPECT_EQ(memory::RowCodes(3)[0], (char)200);
    // The bottom edge starts at relative column 2, which is screen column 12 or index 11: three
    // line characters and then the corner.
    EXPECT_EQ(memory::RowCodes(3).substr(11, 4), std::string(3, (char)205) + (char)188);
}

// The cells as they stood before a step that should change none of them.
std::vector<uint16_t> cellsBefore;

TEST(ScreenUtils, DrawBoxWithoutHeightDrawsNothing) {
    memory::Reset();
    // The pattern makes any written cell show. The cursor is given from 0 here, so (4, 6) is
    // column 5, row 7 in the checks below.
    memory::SetStartScreen(PatternPage(), 4, 6);
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        // Taken after the start-up, so that only the two DrawBox calls can make a difference.
        cellsBefore = AllCells();
        // First a box whose top and bottom row are the same, then one whose right column lies left
        // of its left one.
        DrawBox(10, 5, 30, 5);
        DrawBox(30, 5, 10, 9);
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_TRUE(AllCells() == cellsBefore);
    EXPECT_EQ(CursorColumn(), 5);
    EXPECT_EQ(CursorRow(), 7);
}

TEST(ScreenUtils, ClearBlockBlanksTheRectangle) {
    memory::Reset();
    memory::SetStartScreen(PatternPage(), 0, 0);
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        std::vector<uint16_t> before = AllCells();
        CurrentAttribute = 0x30;
        ClearBlock(20, 5, 19, 9);  // no width: nothing
        EXPECT_TRUE(AllCells() == before);
        ClearBlock(5, 3, 8, 4);
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
    // Scans the cleared block and a border one cell wide: 24 cells, of which 4 * 2 = 8 must be
    // blank. The pattern's characters run from 41h to 75h, so no untouched cell can pass for a
    // blank.
    for (int row = 2; row <= 5; ++row) {
        for (int column = 4; column <= 9; ++column) {
            bool inside = row >= 3 && row <= 4 && column >= 5 && column <= 8;
            // Comparing with inside checks both directions: blank within the block, not blank
            // outside it.
            EXPECT_EQ(memory::AttributeAt(column, row) == 0x30 && memory::RowCodes(row)[column - 1] == ' ', inside)
                << column << "," << row;
        }
    }
}

TEST(ScreenUtils, ClearBlockWithAColumnOfZeroIsARangeFault) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        ClearBlock(0, 3, 8, 4);
        return 0;
    });
    // Columns count from 1. The range fault ends the program with 201 before it reaches its own
    // return of 0.
    EXPECT_EQ(end.code, 201);
}

// Carries the answer out of the program, whose exit code stays free to show a normal end.
uint8_t askAnswer;

// The fixed position lets the tests find the prompt at index 9 of row 5.
int AskAtColumn10Row5(int, char**) {
    StartToolkit();
    MoveCursor(10, 5);
    askAnswer = AskYesNo();
    return 0;
}

TEST(ScreenUtils, AskYesNoRefusesOtherKeysWithATone) {
    memory::Reset();
    memory::Text("x");
    // The 'n' comes long after the tone for the 'x' has ended, so the program has to wait for it
    // with the prompt on the screen.
    memory::At(500);
    memory::Text("n");
    auto end = memory::Run(AskAtColumn10Row5);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(askAnswer, 'N');
    // The prompt starts at column 10, so the echoed letter falls on column 15. The answer is
    // echoed and returned as a capital.
    EXPECT_EQ(memory::RowText(5).substr(9, 8), "J/N [N] ");
    EXPECT_EQ(CursorColumn(), 16);  // just behind the echoed letter
    EXPECT_EQ(CursorRow(), 5);
    const auto& tones = memory::Tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].hz, 440u);
    EXPECT_EQ(tones[0].startMs, 0u);
    EXPECT_EQ(tones[0].lengthMs, 50u);
}

TEST(ScreenUtils, AskYesNoRefusesEscapeAndExtendedKeys) {
    memory::Reset();
    memory::Escape();
    memory::Extended(72);  // read as 0 and then 72 ('H'): both refused
    memory::Text("j");
    auto end = memory::Run(AskAtColumn10Row5);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(askAnswer, 'J');
    EXPECT_EQ(memory::RowText(5).substr(9, 7), "J/N [J]");
    const auto& tones = memory::Tones();
    ASSERT_EQ(tones.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tones[i].hz, 440u);
        // Each tone holds the program for its 50 ms before the next code is read, so the three
        // follow each other at 0, 50 and 100 ms.
        EXPECT_EQ(tones[i].startMs, 50u * i);
    }
}

TEST(ScreenUtils, AskYesNoWaitsForAnAnswer) {
    memory::Reset();
    memory::Text("q");
    auto end = memory::Run(AskAtColumn10Row5);
    // A refused key doesn't end the prompt: with nothing left to read, the run stops inside
    // AskYesNo.
    EXPECT_TRUE(end.inputExhausted);
    // The refused echo was blanked by the prompt written again.
    EXPECT_EQ(memory::RowText(5).substr(9, 7), "J/N [ ]");
}

TEST(ScreenUtils, AlarmBeepPlaysThreeTonesAfterAPause) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        AlarmBeep();
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    const auto& tones = memory::Tones();
    ASSERT_EQ(tones.size(), 3u);
    const unsigned hz[] = {1760, 880, 1760};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tones[i].hz, hz[i]);
        // The tones start at 300, 420 and 540 ms, each as soon as the one before has ended.
        EXPECT_EQ(tones[i].startMs, 300u + 120u * i);
        EXPECT_EQ(tones[i].lengthMs, 120u);
    }
    // 300 ms of pause and 3 * 120 ms of tones: AlarmBeep returns only after the last tone is over.
    EXPECT_EQ(memory::Now(), 660u);
}

}  // namespace
