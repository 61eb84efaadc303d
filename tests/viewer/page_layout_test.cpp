// The layout around the page: the notice box of the start, framed around its
// centred text. (The page's fit to the terminal: page_height_test.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "platform/core/pc_colours.h"
#include "platform/core/video_adapter.h"
#include "tests/support/memory_backend.h"
#include "tests/support/screen_rows.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"
#include "toolkit/toolkit_startup.h"
#include "viewer/page_layout.h"

namespace {

void StartToolkit() {
    static uint8_t arena[32 * 1024];
    ToolkitStart(arena, sizeof arena);
}

std::string Line(int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += "─";
    return s;
}

int MessageBoxProgram(int, char**) {
    StartToolkit();
    CurrentAttribute = 0x0F;
    SetBackColour(Cyan);
    ShowMessageBox("Bitte warten, initialisieren"_cp, 13);
    DrawLineBox(5, 3, 20, 3);  // no height: nothing
    DrawLineBox(20, 3, 5, 6);  // right edge left of the left one: nothing
    return 0;
}

TEST(PageLayout, MessageBoxIsFramedAroundTheCentredText) {
    memory::Reset();
    ASSERT_EQ(memory::Run(MessageBoxProgram).code, 0);
    EXPECT_EQ(CurrentAttribute, 0x3F);  // the colour from before the box
    EXPECT_EQ(memory::RowText(12).substr(0, 24), std::string(24, ' '));
    EXPECT_EQ(TrimmedRow(12), std::string(24, ' ') + "┌" + Line(30) + "┐");
    EXPECT_EQ(TrimmedRow(13), std::string(24, ' ') + "│ Bitte warten, initialisieren │");
    EXPECT_EQ(TrimmedRow(14), std::string(24, ' ') + "└" + Line(30) + "┘");
    for (int row = 12; row <= 14; ++row) {
        EXPECT_EQ(memory::AttributeAt(25, row), 0x3B) << row;  // frame light cyan on cyan
        EXPECT_EQ(memory::AttributeAt(56, row), 0x3B) << row;
        EXPECT_EQ(memory::AttributeAt(24, row), 0x07) << row;  // nothing outside the box
        EXPECT_EQ(memory::AttributeAt(57, row), 0x07) << row;
    }
    EXPECT_EQ(memory::AttributeAt(26, 13), 0x3F);  // text and its margin white on cyan
    EXPECT_EQ(memory::AttributeAt(40, 13), 0x3F);
    EXPECT_EQ(TrimmedRow(3), "");  // the empty boxes drew nothing
}

int MessageBoxInAWindowProgram(int, char**) {
    StartToolkit();
    SetTextWindow(3, 2, 70, 20);
    CurrentAttribute = 0x1E;
    ShowMessageBox("x"_cp, 10);
    return 0;
}

TEST(PageLayout, MessageBoxKeepsTheTextWindowAndTheColour) {
    memory::Reset();
    ASSERT_EQ(memory::Run(MessageBoxInAWindowProgram).code, 0);
    EXPECT_EQ(WindowMin, 1 << 8 | 2);
    EXPECT_EQ(WindowMax, 19 << 8 | 69);
    EXPECT_EQ(CurrentAttribute, 0x1E);
}

}  // namespace
