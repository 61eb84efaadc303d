// The colour picker driven through the memory backend.
#include <gtest/gtest.h>

#include <functional>

#include "tests/dialogs/dialog_test_support.h"
#include "dialogs/colour_picker.h"
#include "toolkit/console.h"

using namespace dialog_test;

namespace {

// PickProgram takes only argc and argv, so a test passes its input in startValue and reads the
// outcome from the other two. Both are written after PickColour returns; a run that stops while
// waiting for a key leaves their earlier values.
uint8_t startValue, picked, attributeAfter;

int PickProgram(int, char**) {
    StartProgram();
    // A known attribute set before the call shows whether the picker puts CurrentAttribute back.
    CurrentAttribute = 0x1E;
    picked = PickColour(startValue);
    attributeAfter = CurrentAttribute;
    return 0;
}

// The picker swallows type-ahead (the last key counts), so keys come apart.
void Keys(std::initializer_list<int> codes) {
    for (int code : codes) {
        // Codes from 256 up stand for extended keys: Ext(77) is 333, and 333 - 256 gives scan code
        // 77 again. Smaller codes go in as plain characters, so 77 alone is the letter M.
        if (code >= 256)
            memory::Extended((uint8_t)(code - 256));
        else
            memory::Key((uint8_t)code);
        memory::After(200);
    }
}
int Ext(int scan) { return 256 + scan; }

TEST(PickColour, KeysChangeForegroundAndBackground) {
    struct Case {
        const char* what;
        uint8_t start;
        std::function<void()> script;
        uint8_t result;
    };
    // The low four bits hold the foreground, 0 to 15, and the next three the background, 0 to 7.
    // From 33h, the keys 4 4 6 take the foreground from 3 down to 1 and up to 2, 8 takes the
    // background from 3 to 2, and 2 2 2 raises it to 5, giving 52h.
    const Case cases[] = {
        {"ENTER at once returns 1Fh", 0x1F, [] { Keys({13}); }, 0x1F},
        {"the blink bit is dropped", 0x9E, [] { Keys({13}); }, 0x1E},
        {"ESC accepts like ENTER", 0x1F, [] { Keys({Ext(77), 27}); }, 0x10},
        {"Left from 0 wraps to 15", 0x10, [] { Keys({Ext(75), 13}); }, 0x1F},
        {"Right from 15 wraps to 0", 0x1F, [] { Keys({Ext(77), 13}); }, 0x10},
        {"Up from 0 wraps to 7", 0x01, [] { Keys({Ext(72), 13}); }, 0x71},
        {"Down from 7 wraps to 0", 0x71, [] { Keys({Ext(80), 13}); }, 0x01},
        {"digits 4 6 8 2", 0x33, [] { Keys({'4', '4', '6', '8', '2', '2', '2', 13}); }, 0x52},
        {"letters K M H P", 0x33, [] { Keys({'K', 'K', 'M', 'H', 'P', 'P', 'P', 13}); }, 0x52},
        {"foreground and background equal", 0x00, [] { Keys({Ext(80), Ext(77), 13}); }, 0x11},
        {"yellow on red", 0x00, [] { Keys({Ext(75), Ext(75), Ext(80), Ext(80), Ext(80), Ext(80), 13}); }, 0x4E},
        {"other keys change nothing", 0x1F, [] { Keys({'x', Ext(59), 13}); }, 0x1F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memory::Reset();
        c.script();
        startValue = c.start;
        auto end = memory::Run(PickProgram);
        // Without a normal end, picked would still hold the previous case's colour.
        ASSERT_FALSE(end.inputExhausted);
        EXPECT_EQ(picked, c.result);
        EXPECT_EQ(attributeAfter, 0x1E);
    }
}

// No key is scripted, so the run stops with the picker open and its screen can be read. Cells
// takes the row first, AttributeAt the column first.
TEST(PickColour, LayoutValueLineAndMarks) {
    memory::Reset();
    startValue = 0x4E;
    auto waiting = memory::Run(PickProgram);
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(Cells(17, 30, 23), " Bitte Farbe auswählen ");
    EXPECT_EQ(Cells(18, 34, 14), "--Textfarben--");
    EXPECT_EQ(Cells(19, 5, 8), "-█- -█- ");
    // The sample of foreground i starts at column 4 * i + 5 and is three cells wide; for 14 that
    // is columns 61 to 63, with the mark at 62.
    EXPECT_EQ(Cells(19, 4 * 14 + 5, 3), "-■-");
    EXPECT_EQ(Cells(21, 28, 25), "--Texthintergrundfarben--");
    EXPECT_EQ(Cells(22, 25, 20), "=█= =█= =█= =█= =■= ");
    EXPECT_EQ(Cells(23, 13, 55), "Cursortasten um Farben auszuwählen, ENTER/ESC für Ende.");
    std::string value = "Aktuelle Farbeinstellung hat den Wert: $4E";
    EXPECT_EQ(Cells(20, 20, (int)value.size()), value);
    EXPECT_EQ(memory::AttributeAt(20, 20), 0x4E);  // the line shows the choice
    EXPECT_EQ(memory::AttributeAt(61, 20), 0x4E);
    EXPECT_EQ(memory::AttributeAt(19, 20), 0x0F);  // the rest of the row stays white on black
    // Marks blink in their colour; the other samples are colour i on black.
    EXPECT_EQ(memory::AttributeAt(4 * 14 + 6, 19), 14 + 0x80);
    EXPECT_EQ(memory::AttributeAt(4 * 4 + 26, 22), 4 + 0x80);
    EXPECT_EQ(memory::AttributeAt(4 * 3 + 6, 19), 3);
    EXPECT_EQ(memory::AttributeAt(4 * 3 + 26, 22), 3);
}

TEST(PickColour, MarkMovesAndSampleIsPutBack) {
    memory::Reset();
    startValue = 0x4E;
    // Right takes the foreground from 14 to 15 and Up the background from 4 to 3, hence 3Fh.
    Keys({Ext(77), Ext(72)});
    auto waiting = memory::Run(PickProgram);
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(Cells(19, 4 * 14 + 5, 3), "-█-");
    EXPECT_EQ(memory::AttributeAt(4 * 14 + 6, 19), 14);
    EXPECT_EQ(Cells(19, 4 * 15 + 5, 3), "-■-");
    EXPECT_EQ(Cells(22, 4 * 3 + 25, 3), "=■=");
    EXPECT_EQ(Cells(22, 4 * 4 + 25, 3), "=█=");
    EXPECT_EQ(Cells(20, 20, 42), "Aktuelle Farbeinstellung hat den Wert: $3F");
}

TEST(PickColour, RefusedKeyGivesThe30msTone) {
    memory::Reset();
    startValue = 0x1F;
    Keys({'x', 13});
    memory::Run(PickProgram);
    int refusals = 0;
    for (const auto& t : memory::Tones())
        if (t.hz == 440) {
            ++refusals;
            EXPECT_EQ(t.lengthMs, 30u);
        }
    EXPECT_EQ(refusals, 1);
}

TEST(PickColour, MouseMotionAndButtons) {
    memory::Reset();
    memory::SetMousePresent(true);
    startValue = 0x1F;
    memory::MouseMotion(8, 0);  // foreground + 1
    memory::After(300);
    memory::MouseMotion(0, 8);  // background + 1
    memory::After(300);
    memory::MouseButtons(1);
    memory::After(50);
    memory::MouseButtons(0);
    auto end = memory::Run(PickProgram);
    ASSERT_FALSE(end.inputExhausted);
    // The foreground steps from 15 round to 0 and the background from 1 to 2; the button then
    // accepts 20h.
    EXPECT_EQ(picked, 0x20);
}

TEST(PickColour, ScreenComesBack) {
    memory::Reset();
    // 2000 cells fill 80 columns by 25 rows; the high byte 17h is the attribute, the low byte 41h
    // the character.
    std::vector<uint16_t> cells(2000, 0x1741);  // 'A' grey on blue
    memory::SetStartScreen(cells, 0, 0);
    startValue = 0x1F;
    Keys({13});
    memory::Run(PickProgram);
    for (int row = 17; row <= 25; ++row) EXPECT_EQ(memory::RowText(row), std::string(80, 'A')) << row;
}

}  // namespace
