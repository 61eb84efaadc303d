// Keys, mouse gestures and cursor shapes through the memory backend: scripted
// input, the virtual clock showing the pauses.
#include <gtest/gtest.h>

#include "tests/support/memory_backend.h"
#include "platform/core/timing.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace {

// What the programs read: codes, the arrow flag after each, and the clock.
struct Reading {
    // Widened from the uint8_t that ReadKeyOrMouse returns, so a failed comparison prints a number
    // and not a character.
    int code;
    // MouseArrowKey straight after the read. It separates a gesture from a typed letter of the
    // same value: 72, 75, 77 and 80 are also 'H', 'K', 'M' and 'P'.
    bool arrow;
    // Virtual milliseconds after the read has returned, so any pause taken inside the read is
    // included.
    uint64_t at;
};
// The program handed to memory::Run is a plain function without captures, so the count goes in and
// the readings come out through these two globals.
std::vector<Reading> readings;
int readCount;

// Clears the list itself, so a run that ends early leaves fewer entries than asked for and nothing
// from the previous test. That is why the tests assert the size before they index.
int ReadCodes(int, char**) {
    StartToolkit();
    readings.clear();
    for (int i = 0; i < readCount; ++i) {
        uint8_t code = ReadKeyOrMouse();
        // Flag and clock have to be taken before the next read, which may change both.
        readings.push_back(Reading{code, MouseArrowKey, memory::Now()});
    }
    return 0;
}

// Runs ReadCodes on input the caller has already queued; it resets nothing itself. The checks here
// only record a failure and still return, so the caller must check the size.
std::vector<Reading> Read(int count) {
    readCount = count;
    auto end = memory::Run(ReadCodes);
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(end.inputExhausted);
    return readings;
}

TEST(InputHelpers, MotionUpAndLeftGivesUpWithThePause) {
    memory::Reset();
    memory::SetMousePresent(true);
    // Both axes move in one report and only one code is read, so the test shows up (72) being
    // chosen over left (75).
    memory::MouseMotion(-8, -8);
    auto r = Read(1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].code, 72);
    EXPECT_TRUE(r[0].arrow);
    EXPECT_EQ(r[0].at, 101u);  // the 1 ms poll and the 100 ms pause
}

// One read per row, each on a fresh backend. The motions range from 3 to 16 units, and even the 3
// to the left give a full arrow code.
TEST(InputHelpers, GesturePriorities) {
    const struct {
        int horizontal, vertical;
        uint8_t buttons;
        int code;
        bool arrow;
    } cases[] = {
        {0, 0, 3, 27, false},   // both buttons: ESC
        {0, 0, 1, 13, false},   // left only: Enter
        {0, 0, 2, 27, false},
        {16, 0, 0, 77, true},
        {-3, 0, 0, 75, true},
        {0, 8, 0, 80, true},
        {8, -1, 0, 72, true},   // vertical beats horizontal
        {-8, 0, 3, 75, true},   // motion beats a button
    };
    for (auto& c : cases) {
        memory::Reset();
        memory::SetMousePresent(true);
        // A zero means that no report is queued at all. Buttons go in before the motion, so the
        // row with both shows that motion wins although it was queued second.
        if (c.buttons) memory::MouseButtons(c.buttons);
        if (c.horizontal || c.vertical) memory::MouseMotion(c.horizontal, c.vertical);
        auto r = Read(1);
        ASSERT_EQ(r.size(), 1u);
        // The loop has no trace of its own, so the message names the row; the cast keeps the
        // button byte from printing as a character.
        EXPECT_EQ(r[0].code, c.code) << c.horizontal << "," << c.vertical << "," << (int)c.buttons;
        EXPECT_EQ(r[0].arrow, c.arrow);
    }
}

// A press and its release that arrive together (a touchpad tap, a click
// over ssh: both reports in one read) still give the button, once.
TEST(InputHelpers, ClickWhosePressAndReleaseArriveTogetherGivesTheButtonOnce) {
    const struct {
        uint8_t pressed;
        int code;
    } cases[] = {{1, 13}, {2, 27}, {3, 27}};
    for (auto& c : cases) {
        memory::Reset();
        memory::SetMousePresent(true);
        memory::MouseButtons(c.pressed);
        // No time passes between press and release, so the button is already up again when the
        // program looks; the press must be remembered for the code to come at all.
        memory::MouseButtons(0);
        // Half a second is well past the 100 ms pause after a gesture. A click delivered twice
        // would therefore turn up as the second reading, ahead of the 'x'.
        memory::After(500);
        memory::Key('x');
        auto r = Read(2);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].code, c.code) << (int)c.pressed;
        EXPECT_FALSE(r[0].arrow);
        EXPECT_EQ(r[1].code, 'x') << "the click came twice";
    }
}

TEST(InputHelpers, KeyWhileTheMouseIsStillComesAtOnce) {
    memory::Reset();
    memory::SetMousePresent(true);
    memory::Key('a');
    // Puts the second key at 250 ms on the clock, long after the first read is done, so the second
    // read has to wait for it.
    memory::At(250);
    memory::Key('k');
    auto r = Read(2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].code, 'a');
    EXPECT_FALSE(r[0].arrow);
    EXPECT_EQ(r[0].at, 0u);  // a waiting key costs no poll's millisecond
    EXPECT_EQ(r[1].code, 'k');
    // An upper bound only: waiting goes in polls of 1 ms, so the key may be noticed up to one
    // millisecond after it arrived.
    EXPECT_LE(r[1].at, 251u);
}

TEST(InputHelpers, GestureWinsOverAWaitingKeyWhichStaysForTheNextRead) {
    memory::Reset();
    memory::SetMousePresent(true);
    memory::Key('a');
    // Queued after the key and still read first. The gesture costs 100 ms here and not the 101 of
    // a lone gesture, because the waiting key saves the 1 ms poll.
    memory::MouseMotion(0, 8);
    auto r = Read(2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].code, 80);
    EXPECT_EQ(r[1].code, 'a');
    EXPECT_FALSE(r[1].arrow);
    EXPECT_EQ(r[1].at, 100u);  // the gesture's pause, then the waiting key at once
}

TEST(InputHelpers, ExtendedKeyWithAMouseGivesBothCodes) {
    memory::Reset();
    memory::SetMousePresent(true);
    // 80 is also the code of a downward gesture, so the arrow flag is what tells the two apart.
    // The key arrives as a 0 followed by its code, which takes two reads.
    memory::Extended(80);
    auto r = Read(2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].code, 0);
    EXPECT_EQ(r[1].code, 80);
    EXPECT_FALSE(r[1].arrow);  // a key's code, not a gesture
    EXPECT_EQ(r[1].at, 0u);   // both codes at once
}

TEST(InputHelpers, FastReadPausesOneMillisecondAfterAGesture) {
    memory::Reset();
    memory::SetMousePresent(true);
    memory::MouseMotion(0, -8);
    // The plus turns the lambda into a plain function pointer, and its return value comes back as
    // end.code.
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        return (int)ReadKeyOrMouseAfter(1);
    });
    EXPECT_EQ(end.code, 72);
    // The argument takes the place of the usual 100 ms pause: 1 ms for the poll and 1 ms for the
    // pause make 2.
    EXPECT_EQ(memory::Now(), 2u);
}

TEST(InputHelpers, HeldButtonRepeatsAboutTenTimesASecond) {
    memory::Reset();
    memory::SetMousePresent(true);
    // Pressed once and never released, so all ten readings come from this one report.
    memory::MouseButtons(1);
    auto r = Read(10);
    ASSERT_EQ(r.size(), 10u);
    for (auto& x : r) EXPECT_EQ(x.code, 13);
    // Each read costs a 1 ms poll and a 100 ms pause: 10 * 101 = 1010.
    EXPECT_EQ(r[9].at, 1010u);
}

TEST(InputHelpers, WithoutAMouseTheKeyboardAloneCounts) {
    memory::Reset();
    // Reset leaves the mouse absent, and this test doesn't switch it on. The reports must neither
    // produce a code nor delay the keys behind them, so every reading stands at 0 ms.
    memory::MouseMotion(8, 8);  // nothing listens
    memory::MouseButtons(3);
    memory::Extended(72);
    memory::Key('q');
    auto r = Read(3);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].code, 0);
    EXPECT_EQ(r[1].code, 72);
    EXPECT_EQ(r[2].code, 'q');
    for (auto& x : r) {
        EXPECT_FALSE(x.arrow);
        EXPECT_EQ(x.at, 0u);
    }
}

// Run with and without a mouse, since the result must be the same either way.
TEST(InputHelpers, WaitKeySwallowsTypeAheadAndGivesTheLastCode) {
    for (bool mouse : {false, true}) {
        memory::Reset();
        memory::SetMousePresent(mouse);
        memory::Text("abc");
        memory::At(1000);
        memory::Extended(59);
        // Static, because a lambda without captures can still reach static locals.
        static int first, second;
        auto end = memory::Run(+[](int, char**) {
            StartToolkit();
            ShowBlockCursor();
            // 'a', 'b' and 'c' are all waiting, so the call takes all three and gives 'c'. The
            // next call finds nothing, waits until 1000 ms, and then takes 0 and 59 and gives 59.
            first = WaitKey();
            second = WaitKey();
            return 0;
        });
        EXPECT_EQ(end.code, 0) << mouse;
        EXPECT_EQ(first, 'c') << mouse;
        EXPECT_EQ(second, 59) << mouse;
        // The cursor stays hidden below the page, in the line shape.
        EXPECT_EQ(BiosCursorRow(), 26) << mouse;
        EXPECT_EQ(BiosCursorColumn(), 1) << mouse;
        EXPECT_EQ(BiosCursorFirstLine(), 6) << mouse;
        EXPECT_EQ(BiosCursorLastLine(), 7) << mouse;
    }
}

TEST(InputHelpers, WaitKeyTakesAGestureOrWhatFollowsItAtOnce) {
    memory::Reset();
    memory::SetMousePresent(true);
    memory::MouseMotion(0, -16);
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        return (int)WaitKey();
    });
    EXPECT_EQ(end.code, 72);

    // Same gesture, but a key now arrives before the pause is over. WaitKey gives the last code it
    // finds, so 'k' replaces 72.
    memory::Reset();
    memory::SetMousePresent(true);
    memory::MouseMotion(0, -16);
    memory::At(50);
    memory::Key('k');  // typed during the pause after the gesture
    end = memory::Run(+[](int, char**) {
        StartToolkit();
        return (int)WaitKey();
    });
    EXPECT_EQ(end.code, 'k');
}

// The first two calls must finish before the clock reaches 10, or the key would make the second
// one true as well.
TEST(InputHelpers, InputPendingConsumesMotionButNotKeys) {
    memory::Reset();
    memory::SetMousePresent(true);
    memory::MouseMotion(8, 0);
    memory::At(10);
    memory::Key('w');
    static bool pending[4];
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        pending[0] = InputPending();
        pending[1] = InputPending();
        // Carries the clock past 10 ms, so that the 'w' has arrived for the last two calls.
        Pause(20);
        pending[2] = InputPending();
        pending[3] = InputPending();
        // Reading 'w' here proves that neither call before it took the key.
        return (int)ReadKey();
    });
    EXPECT_EQ(end.code, 'w');
    EXPECT_TRUE(pending[0]);   // moved
    EXPECT_FALSE(pending[1]);  // motion taken
    EXPECT_TRUE(pending[2]);   // a key waits
    EXPECT_TRUE(pending[3]);   // and still does
}

TEST(InputHelpers, FlushKeyboard) {
    memory::Reset();
    auto empty = memory::Run(+[](int, char**) {
        StartToolkit();
        FlushKeyboard();
        // The clock serves as exit code: 0 shows that flushing an empty keyboard returns without
        // waiting.
        return (int)memory::Now();
    });
    EXPECT_FALSE(empty.inputExhausted);
    EXPECT_EQ(empty.code, 0);

    memory::Reset();
    memory::Extended(59);
    memory::Text("xyz");
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        // Takes only the leading 0 of F1, leaving 59 and "xyz" for the flush. The program then
        // returns that 0, or -1 if anything is still waiting.
        int first = ReadKey();
        FlushKeyboard();  // the second code of F1 goes too
        return KeyWaiting() ? -1 : first;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(end.inputExhausted);
}

TEST(InputHelpers, MouseSetUpPlacesThePointerAndLimitsItsRange) {
    memory::Reset();
    memory::SetMousePresent(true);
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        uint16_t x, y, buttons;
        MouseState(x, y, buttons);
        EXPECT_EQ(x, 312);
        EXPECT_EQ(y, 80);
        EXPECT_EQ(buttons, 0);
        // Each axis is limited separately. The two moves reach all four limits: (0, 500) ends at
        // (8, 192) and (700, 0) at (624, 8).
        MouseMoveTo(0, 500);
        MouseState(x, y, buttons);
        EXPECT_EQ(x, 8);
        EXPECT_EQ(y, 192);
        MouseMoveTo(700, 0);
        MouseState(x, y, buttons);
        EXPECT_EQ(x, 624);
        EXPECT_EQ(y, 8);
        return 0;
    });
    EXPECT_EQ(end.code, 0);
}

TEST(InputHelpers, WithoutADriverEveryMouseCallGivesZero) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        EXPECT_FALSE(MousePresent);
        // Starting from 9 shows up a call that leaves its results untouched, where a start from 0
        // would hide it.
        uint16_t x = 9, y = 9, buttons = 9, count = 9;
        MouseMoveTo(100, 100);
        MouseState(x, y, buttons);
        uint16_t down = MouseButtonPress(0, count, x, y);
        int16_t h = 9, v = 9;
        MouseMotion(h, v);
        // The OR is 0 only if all seven values are 0, so one exit code covers every result.
        return x | y | buttons | count | down | h | v;
    });
    EXPECT_EQ(end.code, 0);
}

TEST(InputHelpers, CursorShapesFollowTheScreen) {
    for (bool mono : {false, true}) {
        memory::Reset();
        memory::SetMonochrome(mono);
        static int blockFirst, blockLast;
        auto end = memory::Run(+[](int, char**) {
            StartToolkit();
            ShowBlockCursor();
            // Read inside the program, because ShowLineCursor replaces the shape before the run
            // ends.
            blockFirst = BiosCursorFirstLine();
            blockLast = BiosCursorLastLine();
            ShowLineCursor();
            return 0;
        });
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(blockFirst, mono ? 1 : 0) << mono;
        EXPECT_EQ(blockLast, mono ? 13 : 7) << mono;
        EXPECT_EQ(BiosCursorFirstLine(), mono ? 12 : 6) << mono;
        EXPECT_EQ(BiosCursorLastLine(), mono ? 13 : 7) << mono;
    }
}

TEST(InputHelpers, HideCursorMovesItBelowThePage) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        // Starts from a visible place, so that row 26 and column 1 can only come from HideCursor.
        // The page has 25 rows, so row 26 can't be seen.
        MoveCursor(10, 10);
        HideCursor();
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(BiosCursorRow(), 26);
    EXPECT_EQ(BiosCursorColumn(), 1);
}

}  // namespace
