// The reading screen: scrolling, paging, start and end of the document, the
// shifting of the two-block buffer, keys, tones and the mouse.
#include <gtest/gtest.h>

#include "viewer/block_format.h"
#include "viewer/navigation.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

// Rows count from 0 but the document's texts from 1, so Line(182) is "Zeile 183".
std::string Line(long documentRow) { return "Zeile " + std::to_string(documentRow + 1); }

// Checks the view's place and the screen together: screen rows 2 to 24 must show consecutive lines
// from documentRow on. The loop stops short of the document's last two rows, which carry no
// number: NumberedLines(500) makes 502 rows, and only rows 0 to 499 hold a "Zeile" text.
void ExpectViewAt(long documentRow, int documentRows) {
    EXPECT_EQ(ViewRow(), documentRow);
    for (int i = 0; i < 23 && documentRow + i < documentRows - 2; ++i)
        EXPECT_EQ(TrimmedCodes(2 + i), Line(documentRow + i)) << "screen row " << 2 + i;
}

// Five lines make 7 rows, fewer than the page's 23, so no key may move the view. The first run,
// without keys, gives the page that the second must match. The document fills screen rows 2 to 8;
// the rows below must be blank.
TEST(Navigation, ShortDocumentStaysOnItsOnlyPage) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(5))));
    RunViewer();
    std::vector<std::string> first = PageCodes();
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(5))));
    Down();
    PgDn();
    End();
    Up();
    RunViewer();
    EXPECT_EQ(Viewer.TopRow, 0);
    EXPECT_EQ(PageCodes(), first);
    EXPECT_EQ(TrimmedCodes(8), "--Ende--");
    for (int row = 9; row <= 24; ++row) {
        EXPECT_EQ(TrimmedCodes(row), "");
        EXPECT_EQ(memory::AttributeAt(40, row), 0x07);
    }
}

TEST(Navigation, UpPgUpAndHomeOnTheFirstPageChangeNothing) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(500))));
    Up();
    PgUp();
    Home();
    RunViewer();
    EXPECT_EQ(Viewer.CurrentBlock, 0u);
    EXPECT_EQ(Viewer.TopRow, 0);
    EXPECT_EQ(Viewer.RowsInBuffer, 200);
    ExpectViewAt(0, 502);
}

// PgDn moves 20 rows, the page of 23 less 3 that stay in view, so ten of them reach row 200. The
// ninth already needs rows up to 180 + 23 = 203 and so moves the 200-row buffer on. In the
// backward case, 15 pages down and 13 up leave 300 - 260 = 40.
TEST(Navigation, RowAndPageSteps) {
    struct Case {
        const char* name;
        std::vector<void (*)()> keys;
        long row;
    } cases[] = {
        {"down", {Down, Down, Down}, 3},
        {"page down", {PgDn, PgDn}, 40},
        {"page up after page down", {PgDn, PgDn, PgDn, PgUp}, 40},
        {"up after down", {Down, Down, Up}, 1},
        {"across the buffer's end", {PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn}, 200},
        {"back across the buffer's start",
         {PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgUp, PgUp, PgUp,
          PgUp, PgUp, PgUp, PgUp, PgUp, PgUp, PgUp, PgUp, PgUp, PgUp},
         40},
        {"home from far", {End, Home}, 0},
    };
    for (const Case& c : cases) {
        PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(1000))));
        // The keys are queued first and worked through by the one RunViewer call below.
        for (auto key : c.keys) key();
        RunViewer();
        SCOPED_TRACE(c.name);
        ExpectViewAt(c.row, 1002);
    }
}

// With 302 rows the last possible top row is 302 - 23 = 279. The 14th PgDn would reach 280 and is
// held at 279, so 15 and 16 presses must leave the same page.
TEST(Navigation, PgDnRepeatedStopsAtTheLastPage) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(300))));
    Repeat(15, PgDn);
    RunViewer();
    std::vector<std::string> last = PageCodes();
    EXPECT_EQ(TrimmedCodes(24), "--Ende--");
    EXPECT_EQ(TrimmedCodes(22), "Zeile 300");
    EXPECT_EQ(Viewer.TopRow + 23, Viewer.RowsInBuffer);
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(300))));
    Repeat(16, PgDn);
    RunViewer();
    EXPECT_EQ(PageCodes(), last);
}

TEST(Navigation, PgDnFromRow177IntoAShortLastBlock) {
    // 205 rows: two full blocks and a last block of 5 rows.
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(203))));
    Repeat(8, PgDn);
    // 8 pages of 20 rows and 17 single rows make 177, the last top row whose page still fits: 177
    // + 23 = 200, so the buffer has not moved yet.
    Repeat(17, Down);
    RunViewer();
    ASSERT_EQ(Viewer.TopRow, 177);
    ASSERT_EQ(Viewer.CurrentBlock, 0u);
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(203))));
    Repeat(8, PgDn);
    Repeat(17, Down);
    // The step to 197 runs past the buffer, which moves on to block 1 with 100 + 5 rows. Row 197
    // becomes 97 there, and since 97 + 23 exceeds 105, the top is held at 82, document row 182.
    PgDn();
    RunViewer();
    EXPECT_EQ(Viewer.CurrentBlock, 1u);
    EXPECT_EQ(Viewer.RowsInBuffer, 105);
    EXPECT_EQ(Viewer.TopRow, 82);
    EXPECT_EQ(TrimmedCodes(2), "Zeile 183");
    EXPECT_EQ(TrimmedCodes(24), "--Ende--");
}

TEST(Navigation, PgUpFromRow5OfBlock3) {
    // 425 rows: four full blocks and a last one of 25 rows.
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(423))));
    End();
    RunViewer();
    ASSERT_EQ(Viewer.CurrentBlock, 3u);
    ASSERT_EQ(Viewer.TopRow, 102);
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(423))));
    End();
    // 97 rows up bring the top from 102 to 5, still in block 3. PgUp then gives 5 - 20 = -15, so
    // block 2 comes in front and the top becomes 85.
    Repeat(97, Up);
    PgUp();
    RunViewer();
    EXPECT_EQ(Viewer.CurrentBlock, 2u);
    EXPECT_EQ(Viewer.RowsInBuffer, 200);
    EXPECT_EQ(Viewer.TopRow, 85);
    ExpectViewAt(285, 425);
}

TEST(Navigation, EndWhenTheLastBlockIsEmpty) {
    // 300 rows: the block after the third is empty; the view ends on row 77
    // of the first half.
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(298))));
    // The third block is full, so a buffer ending with it does not yet show that the document ends
    // there. End has to go one block further, which leaves 100 rows and a top of 100 - 23 = 77.
    End();
    RunViewer();
    EXPECT_EQ(Viewer.CurrentBlock, 2u);
    EXPECT_EQ(Viewer.RowsInBuffer, 100);
    EXPECT_EQ(Viewer.TopRow, 77);
    EXPECT_EQ(TrimmedCodes(24), "--Ende--");
}

TEST(Navigation, OrdinaryKeysAndButtonsSoundTheToneAndDoNothingElse) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(100))));
    memory::SetMousePresent(true);
    memory::Enter();
    memory::Key('P');       // the code of the down arrow's scan code, as an ordinary key
    memory::Extended(60);   // F2: no action, no tone
    memory::MouseButtons(1);  // a click: held for less than the tone lasts
    memory::After(20);
    memory::MouseButtons(0);
    auto end = RunViewer();
    EXPECT_TRUE(end.inputExhausted);
    EXPECT_EQ(Viewer.TopRow, 0);
    // One tone each for Enter, 'P' and the click.
    const auto& tones = memory::Tones();
    ASSERT_EQ(tones.size(), 3u);
    for (const auto& t : tones) {
        EXPECT_EQ(t.hz, 220u);
        EXPECT_EQ(t.lengthMs, 50u);
    }
}

TEST(Navigation, HeldMouseButtonRepeatsTheTone) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(100))));
    memory::SetMousePresent(true);
    memory::MouseButtons(1);
    // The button is read at 0, 51, 102 and 153 ms; the next reading, at 204 ms, finds it released.
    memory::After(200);
    memory::MouseButtons(0);
    RunViewer();
    // 50 ms of tone and 1 ms of pause per reading of the button.
    EXPECT_EQ(memory::Tones().size(), 4u);
}

TEST(Navigation, WaysToEndTheRun) {
    struct Case {
        const char* name;
        void (*script)();
        size_t tones;
    } cases[] = {
        {"ESC with the tone", [] { memory::Escape(); }, 1},
        {"Alt+] without it", [] { memory::Extended(27); }, 0},
        {"right mouse button with the tone", [] { memory::MouseButtons(2); }, 1},
    };
    for (const Case& c : cases) {
        PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(10))));
        memory::SetMousePresent(true);
        c.script();
        auto end = RunViewer();
        EXPECT_EQ(end.code, 0) << c.name;
        EXPECT_FALSE(end.inputExhausted) << c.name;
        EXPECT_EQ(memory::Tones().size(), c.tones) << c.name;
        // Without a tone the list is empty and has no first element to look at.
        if (c.tones) {
            EXPECT_EQ(memory::Tones()[0].hz, 220u) << c.name;
        }
    }
}

// Eight units of vertical motion make one row, so five motions down and one up end on row 4.
TEST(Navigation, MouseMotionScrollsRowByRowWithoutTone) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(100))));
    memory::SetMousePresent(true);
    for (int i = 0; i < 5; ++i) {
        memory::After(10);
        memory::MouseMotion(0, 8);
    }
    memory::After(10);
    memory::MouseMotion(0, -8);
    memory::After(10);
    memory::MouseMotion(16, 0);  // sideways: nothing
    RunViewer();
    EXPECT_EQ(Viewer.TopRow, 4);
    EXPECT_TRUE(memory::Tones().empty());
}

}  // namespace
