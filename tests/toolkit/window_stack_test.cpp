// The window stack driven through the memory backend: opening and closing,
// the saved blocks, shadows, frames and titles, the window faults and the
// whole-screen snapshots.
#include <gtest/gtest.h>

#include "platform/core/heap.h"
#include "tests/support/memory_backend.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"
#include "toolkit/window_stack.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace {

// Results that the programs below hand back to the tests.
int observed[8];
// Adapter memory as a program saw it, kept outside the program so that it can still be compared
// after the run.
std::vector<uint16_t> snapshotCells;

// A page of one repeated cell, attribute in the high byte and character in the low one: 0720h is a
// blank in light grey on black.
std::vector<uint16_t> UniformPage(uint16_t cell) { return std::vector<uint16_t>(PageCells, cell); }

TEST(WindowStack, StartUpPreparesEntryZeroAndReadsTheMode) {
    for (bool mono : {false, true}) {
        memory::Reset();
        memory::SetMonochrome(mono);
        // The backend counts the cursor from 0, the window table from 1: (5, 3) becomes column 6,
        // row 4.
        memory::SetStartScreen(UniformPage(0x0720), 5, 3);
        auto end = memory::Run(+[](int, char**) {
            StartToolkit();
            return 0;
        });
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(WindowCount, 0);
        EXPECT_EQ(BufferFill, 0);
        // Entry 0 stands for the bare screen, and opened windows start at entry 1. Its frame lies
        // one cell outside the 80 by 25 page, at 0 and 81 and at 0 and 26, so its interior is the
        // whole page.
        const TextWindow& e = WindowTable[0];
        EXPECT_EQ(e.Left, 0);
        EXPECT_EQ(e.Top, 0);
        EXPECT_EQ(e.Right, 81);
        EXPECT_EQ(e.Bottom, 26);
        EXPECT_FALSE(e.HasShadow);
        EXPECT_EQ(e.CursorColumn, 6);
        EXPECT_EQ(e.CursorRow, 4);
        EXPECT_EQ(e.SavedWindowMin, 0);
        // Row in the high byte, column in the low byte, both from 0: row 25 and column 80 give 24
        // and 79.
        EXPECT_EQ(e.SavedWindowMax, 24 << 8 | 79);
        EXPECT_EQ(IsMonochrome, mono);
        EXPECT_EQ(VideoSegment, mono ? 0xB000 : 0xB800);
    }
}

TEST(WindowStack, NineWindowsOpenAndTheTenthStopsTheProgram) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        // Each of these windows saves 23 * 8 = 184 cells, 1656 in all. With the 135 of the tenth,
        // the buffer is still far from full, so only the count can stop the program.
        for (int i = 0; i < 9; ++i) OpenWindow("x"_cp, 2 + 2 * i, 2 + i, 20 + 2 * i, 6 + i);
        observed[0] = WindowCount;
        // Ends the program inside the call: the return of 0 is not reached, and observed[0] had to
        // be stored before.
        OpenWindow(""_cp, 40, 10, 50, 15);
        return 0;
    });
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(observed[0], 9);
    EXPECT_EQ(TrimmedRow(1), "Programm interner Fehler!");
    EXPECT_EQ(TrimmedRow(2), "Fenster-Fehler ==> Zuviele Fenster geöffnet");
    EXPECT_EQ(TrimmedRow(3), "Programm angehalten ...");
    // The fault clears the page before it writes its three lines, so nothing of the nine windows
    // remains.
    for (int row = 4; row <= 25; ++row) EXPECT_EQ(TrimmedRow(row), "") << row;
    EXPECT_EQ(memory::AttributeAt(1, 1), 0x0F);
    EXPECT_EQ(memory::AttributeAt(80, 25), 0x0F);
}

// The rules in their order: title, corners, count, buffer. A corner of 0
// passes the corner check and then is the range-check fault.
struct BadOpen {
    // Signed, because one row passes a corner of -1.
    int titleLength, x1, y1, x2, y2;
    // Expected exit code: 0 for an accepted window, 3 for the corners, 4 for the title, 201 for
    // the range fault.
    int code;
    // An empty text means that row 2 must be blank; a null one skips that check, for the range
    // faults that don't give a window message.
    const char* text;
};
// The current row for the program, which can't capture the loop variable.
BadOpen badOpen;

// The title may have at most X2 - X1 characters, 77 - 3 = 74 in the first row. For the corners,
// differences of 3 across and 1 down are refused, as are an X2 of 83 and a Y2 of 28.
TEST(WindowStack, BrokenRulesGiveTheirFaultInTheRightOrder) {
    const BadOpen cases[] = {
        {74, 3, 6, 77, 22, 0, ""},  // exactly X2 - X1 characters: accepted
        {75, 3, 6, 77, 22, 4, "Überschrift des Fensters zu lang"},
        {4, 10, 5, 13, 7, 4, "Überschrift des Fensters zu lang"},  // corners bad too
        {0, 20, 5, 10, 9, 4, "Überschrift des Fensters zu lang"},  // X2 < X1: even an empty title
        {0, 10, 5, 13, 7, 3, "Falsche Koordinaten des Fensters"},  // X2 - X1 = 3
        {0, 10, 5, 14, 6, 3, "Falsche Koordinaten des Fensters"},  // Y2 - Y1 = 1
        {0, 81, 5, 86, 9, 3, "Falsche Koordinaten des Fensters"},
        {0, 10, 5, 83, 9, 3, "Falsche Koordinaten des Fensters"},
        {0, 10, 26, 20, 29, 3, "Falsche Koordinaten des Fensters"},
        {0, 10, 5, 20, 28, 3, "Falsche Koordinaten des Fensters"},
        {0, -1, 5, 20, 9, 3, "Falsche Koordinaten des Fensters"},
        {0, 0, 5, 20, 9, 201, nullptr},
        {0, 5, 0, 20, 9, 201, nullptr},
    };
    for (const BadOpen& c : cases) {
        memory::Reset();
        badOpen = c;
        auto end = memory::Run(+[](int, char**) {
            StartToolkit();
            String title;
            // The length byte is set by hand, so that the table can ask for titles of any length
            // without spelling them out.
            title.len = (uint8_t)badOpen.titleLength;
            for (int i = 0; i < badOpen.titleLength; ++i) title.ch[i] = 'T';
            OpenWindow(title, badOpen.x1, badOpen.y1, badOpen.x2, badOpen.y2);
            return 0;
        });
        // Names the corners in each failure reported until the end of this pass of the loop.
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
        EXPECT_EQ(end.code, c.code);
        if (c.text) {
            EXPECT_EQ(TrimmedRow(2), c.code ? std::string("Fenster-Fehler ==> ") + c.text : "");
        }
    }
}

TEST(WindowStack, BufferFullStopsWithCode2) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        OpenWindow(""_cp, 3, 6, 77, 22);
        OpenWindow(""_cp, 3, 6, 77, 22);
        observed[0] = BufferFill;
        // The two blocks before it fill 2 * 1580 = 3160 cells. A third would bring the sum to
        // 4740, which is more than the buffer takes, while the count of three is still allowed.
        OpenWindow(""_cp, 3, 6, 77, 22);
        return 0;
    });
    EXPECT_EQ(end.code, 2);
    EXPECT_EQ(observed[0], 3160);
    EXPECT_EQ(TrimmedRow(2), "Fenster-Fehler ==> Fenster-Bufferüberlauf");
}

// A block runs from the window's top left corner to two columns and two rows past Right and
// Bottom. With a shadow these are X2 + 2 and Y2 + 1, so a block has (X2 - X1 + 5) * (Y2 - Y1 + 4)
// cells.
TEST(WindowStack, SavedBlocksHaveTheirSizeAndAreReleasedInReverse) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        // 74 + 5 = 79 columns by 16 + 4 = 20 rows: 1580 cells.
        OpenWindow(""_cp, 3, 6, 77, 22);
        observed[0] = BufferFill;
        // 79 columns by 6 + 4 = 10 rows, 17 to 26: 790 cells.
        OpenWindow(""_cp, 3, 17, 77, 23);  // its last saved row lies below the page
        observed[1] = BufferFill;
        // 70 + 5 = 75 columns by 2 + 4 = 6 rows: 450 cells.
        OpenWindow(""_cp, 5, 13, 75, 15);
        observed[2] = BufferFill;
        // Each close gives back just the block saved last, so the fill steps down through the same
        // values it climbed.
        CloseWindow();
        observed[3] = BufferFill;
        CloseWindow();
        observed[4] = BufferFill;
        CloseWindow();
        observed[5] = BufferFill;
        observed[6] = WindowCount;
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(observed[0], 1580);
    EXPECT_EQ(observed[1], 1580 + 790);
    EXPECT_EQ(observed[2], 1580 + 790 + 450);
    EXPECT_EQ(observed[3], 1580 + 790);
    EXPECT_EQ(observed[4], 1580);
    EXPECT_EQ(observed[5], 0);
    EXPECT_EQ(observed[6], 0);
}

TEST(WindowStack, ShadowOfAWindowAtColumn79ReachesColumn81) {
    memory::Reset();
    // One colour everywhere, so every changed attribute belongs to the frame, the interior or the
    // shadow.
    memory::SetStartScreen(UniformPage(0x1E20), 0, 0);
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        OpenWindow(""_cp, 10, 5, 79, 10);
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_TRUE(WindowTable[1].HasShadow);
    // With a shadow, Right and Bottom include it: 79 + 2 = 81 and 10 + 1 = 11.
    EXPECT_EQ(WindowTable[1].Right, 81);
    EXPECT_EQ(WindowTable[1].Bottom, 11);
    // Column 81 of a row is column 1 of the next one.
    for (int row = 1; row <= 25; ++row) {
        bool shaded = row >= 7 && row <= 12;  // column 81 of rows 6..11
        EXPECT_EQ(memory::AttributeAt(1, row), shaded ? 0x06 : 0x1E) << row;
    }
    for (int row = 6; row <= 10; ++row) EXPECT_EQ(memory::AttributeAt(80, row), 0x06) << row;
    EXPECT_EQ(memory::AttributeAt(80, 5), 0x1E);
    // The lower shadow starts two columns right of the frame's left edge, at 10 + 2 = 12.
    for (int column = 2; column <= 80; ++column)
        EXPECT_EQ(memory::AttributeAt(column, 11), column >= 12 ? 0x06 : 0x1E) << column;
    // Each shadow cell is shaded once: a second time would turn 06h into 70h.
    for (int row = 6; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) EXPECT_NE(memory::AttributeAt(column, row), 0x70);
}

TEST(WindowStack, NoShadowFromColumn80OrRow25On) {
    // Each pair of corners is one step past a limit: a right edge at column 79 still has a shadow
    // and at 80 doesn't, and a bottom edge on row 25 has none either.
    const int corners[][4] = {{10, 5, 80, 10}, {10, 5, 79, 25}};
    for (auto& c : corners) {
        memory::Reset();
        memory::SetStartScreen(UniformPage(0x1E20), 0, 0);
        // Static, so that the lambda reaches the corners without a capture; it is set again on
        // every pass.
        static const int* k;
        k = c;
        auto end = memory::Run(+[](int, char**) {
            StartToolkit();
            OpenWindow(""_cp, k[0], k[1], k[2], k[3]);
            return 0;
        });
        EXPECT_EQ(end.code, 0) << c[2] << "," << c[3];
        EXPECT_FALSE(WindowTable[1].HasShadow) << c[2] << "," << c[3];
        // Without a shadow, Right and Bottom are simply the frame's own edges.
        EXPECT_EQ(WindowTable[1].Right, c[2]);
        EXPECT_EQ(WindowTable[1].Bottom, c[3]);
        // Nothing outside the frame changed colour.
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                if (row < c[1] || row > c[3] || column < c[0] || column > c[2]) {
                    EXPECT_EQ(memory::AttributeAt(column, row), 0x1E) << column << "," << row;
                }
            }
        }
    }
}

TEST(WindowStack, FrameTitleAndInterior) {
    memory::Reset();
    memory::SetStartScreen(UniformPage(0x1E2E), 0, 0);
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        // Colours the interior alone: the frame is always 0Ah here and the title 70h, whatever the
        // current attribute is.
        CurrentAttribute = 0x1F;
        OpenWindow("Utils"_cp, 3, 6, 77, 22);
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    std::string top = memory::RowText(6);
    EXPECT_EQ(top.substr(0, 2), "..");
    // Bytes and columns agree only up to the first frame character, which takes three bytes in
    // UTF-8. From here on the checks use RowCodes, with one byte per cell.
    EXPECT_EQ(top.substr(2, 3), "╔");
    EXPECT_EQ(memory::RowCodes(6).substr(3, 34), std::string(34, (char)205));
    // Between the corners lie 73 cells: 34 of line, 7 of title with its two blanks, and 32 of
    // line. The title thus sits one column right of the exact middle.
    EXPECT_EQ(memory::RowCodes(6).substr(37, 7), " Utils ");  // columns 38 to 44
    EXPECT_EQ(memory::RowCodes(6).substr(44, 32), std::string(32, (char)205));
    EXPECT_EQ(memory::RowCodes(6)[76], (char)187);
    for (int column = 3; column <= 77; ++column) {
        bool title = column >= 38 && column <= 44;
        EXPECT_EQ(memory::AttributeAt(column, 6), title ? 0x70 : 0x0A) << column;
    }
    for (int row = 7; row <= 21; ++row) {
        std::string codes = memory::RowCodes(row);
        EXPECT_EQ(codes[2], (char)186);
        EXPECT_EQ(codes[76], (char)186);
        EXPECT_EQ(codes.substr(3, 73), std::string(73, ' '));
        EXPECT_EQ(memory::AttributeAt(4, row), 0x1F);
        EXPECT_EQ(memory::AttributeAt(3, row), 0x0A);
    }
    std::string bottom = memory::RowCodes(22);
    EXPECT_EQ(bottom[2], (char)200);
    EXPECT_EQ(bottom.substr(3, 73), std::string(73, (char)205));
    EXPECT_EQ(bottom[76], (char)188);
    // The interior is the text window, the cursor at its top left.
    EXPECT_EQ(WindowMin, 6 << 8 | 3);
    EXPECT_EQ(WindowMax, 20 << 8 | 75);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
    // The opening clicks: four tones of 1 ms, then silence.
    const auto& tones = memory::Tones();
    ASSERT_EQ(tones.size(), 4u);
    // Each tone is about five eighths of the one before, rounded down: 8799 * 5 / 8 gives 5499.
    const unsigned hz[] = {14080, 8799, 5499, 3436};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tones[i].hz, hz[i]);
        EXPECT_EQ(tones[i].lengthMs, 1u);
    }
}

TEST(WindowStack, LongestTitleCoversTheCornerAndOneColumnPast) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        String title;
        title.len = 74;
        for (int i = 0; i < 74; ++i) title.ch[i] = 'A';
        OpenWindow(title, 3, 6, 77, 22);
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    // The 74 characters and a blank on each side take 76 cells. That covers both corners, at
    // columns 3 and 77, and one cell beyond the frame.
    EXPECT_EQ(memory::RowCodes(6).substr(2, 76), " " + std::string(74, 'A') + " ");  // columns 3 to 78
    EXPECT_EQ(memory::AttributeAt(78, 6), 0x70);
    // The title ends at column 78, and the shadow begins only one row further down, so this cell
    // keeps the start colour.
    EXPECT_EQ(memory::AttributeAt(79, 6), 0x07);
}

// Corners that pass the check although the interior cannot be a text window:
// the whole screen stays the text window and is cleared; closing puts back
// the saved block only.
TEST(WindowStack, FrameReachingColumn82AndRow27ClearsTheWholeScreen) {
    memory::Reset();
    memory::SetStartScreen(PatternPage(), 0, 0);
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        snapshotCells = AllCells();
        CurrentAttribute = 0x4E;
        // Largest corners that pass the check. The interior would end at column 81, row 26, off
        // the page, so the text window stays as it was.
        OpenWindow("Z"_cp, 60, 20, 82, 27);
        observed[0] = WindowMin;
        observed[1] = WindowMax;
        observed[2] = BufferFill;
        // Clearing the text window comes after drawing the frame, so even the frame's cells on the
        // page are blank.
        for (int i = 0; i < PageCells; ++i) EXPECT_EQ(VideoMemory[i], 0x4E20) << i;
        CloseWindow();
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(observed[0], 0);
    EXPECT_EQ(observed[1], 24 << 8 | 79);
    // Without a shadow, Right and Bottom are 82 and 27. The block reaches two further each way,
    // from column 60 to 84 and from row 20 to 29.
    EXPECT_EQ(observed[2], 25 * 10);
    // Ten runs of 25 cells from column 60 of rows 20 to 29, each spilling
    // past column 80 into the next row.
    std::vector<bool> saved(AdapterCells, false);
    // Marks the saved cells by their place in memory: (row - 1) * 80 + column - 1. The last four
    // of each run, columns 81 to 84, are columns 1 to 4 of the row below.
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 25; ++i) saved[(19 + k) * 80 + 59 + i] = true;
    std::vector<uint16_t> now = AllCells();
    // Three kinds of cell: the saved ones are back, the rest of the page stays cleared, and the
    // rows past the page are as they were.
    for (int i = 0; i < AdapterCells; ++i) {
        if (saved[i] || i >= PageCells)
            EXPECT_EQ(now[i], snapshotCells[i]) << i;
        else
            EXPECT_EQ(now[i], 0x4E20) << i;
    }
}

TEST(WindowStack, CloseRestoresTheSavedBlockTextWindowAndCursor) {
    memory::Reset();
    memory::SetStartScreen(PatternPage(), 0, 0);
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        // A text window and cursor unlike those of the start-up, so that closing has to bring back
        // the saved values and not the defaults.
        SetTextWindow(5, 3, 70, 24);
        MoveCursor(7, 4);
        snapshotCells = AllCells();
        uint16_t min = WindowMin, max = WindowMax;
        OpenWindow("Eins"_cp, 10, 17, 30, 23);  // saved block: columns 10..34, rows 17..26
        // Written to the interior to show that closing also removes what the program itself put
        // there.
        WriteText("inside"_cp);
        // Inside the saved block but outside frame and shadow.
        VideoCell(16 * 80 + 32) = 0x1111;   // column 33, row 17
        VideoCell(25 * 80 + 33) = 0x2222;   // column 34, row 26, below the page
        VideoCell(24 * 80 + 9) = 0x3333;    // column 10, row 25
        VideoCell(25 * 80 + 9 + 25) = 0x4444;  // first cell past the block: not saved
        CloseWindow();
        // The block ends at column 34, so closing leaves this neighbour as the program set it.
        EXPECT_EQ(VideoCell(25 * 80 + 34), 0x4444);
        // Put back by hand, since the comparison after the run covers every cell of the adapter
        // memory.
        VideoCell(25 * 80 + 34) = snapshotCells[25 * 80 + 34];
        EXPECT_EQ(WindowMin, min);
        EXPECT_EQ(WindowMax, max);
        EXPECT_EQ(CursorColumn(), 7);
        EXPECT_EQ(CursorRow(), 4);
        // Must also be silent: the count of 14 tones below leaves no room for a second closing
        // sound.
        CloseWindow();  // none open: nothing happens
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(AllCells(), snapshotCells);
    // Four opening clicks, then the ten closing ones of 8800 Hz down to 880 Hz.
    const auto& tones = memory::Tones();
    ASSERT_EQ(tones.size(), 14u);
    for (int n = 10; n >= 1; --n) {
        // The closing tones follow the four opening ones: n = 10 is tone 4 with 8800 Hz, n = 1 is
        // tone 13 with 880 Hz.
        EXPECT_EQ(tones[14 - n].hz, (unsigned)n * 880);
        EXPECT_EQ(tones[14 - n].lengthMs, 1u);
    }
}

TEST(WindowStack, NestedWindowsCloseToTheScreenBelowEach) {
    memory::Reset();
    memory::SetStartScreen(PatternPage(), 0, 0);
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        snapshotCells = AllCells();
        OpenWindow("A"_cp, 5, 3, 60, 15);
        // Moves within A, so that the cursor coming back later is the one saved when B was opened
        // and not A's top left.
        MoveCursor(4, 2);
        std::vector<uint16_t> withA = AllCells();
        OpenWindow("B"_cp, 20, 8, 75, 20);
        // C overlaps both A and B. Only closing in reverse order puts the right cells back, since
        // C's block holds parts of the other two.
        OpenWindow("C"_cp, 2, 12, 40, 24);
        CloseWindow();
        CloseWindow();
        // Two closes take C and B away and must leave A just as it was, its shadow included.
        EXPECT_TRUE(AllCells() == withA);
        EXPECT_EQ(CursorColumn(), 4);
        EXPECT_EQ(CursorRow(), 2);
        // A's interior begins at column 6, row 4, stored from 0 as 5 and 3.
        EXPECT_EQ(WindowMin, 3 << 8 | 5);
        CloseWindow();
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(AllCells(), snapshotCells);
}

// SaveScreen sets the window count to 0 but leaves the buffer fill as it is. The blocks of A and B
// thus stay in the buffer with no open window to release them.
TEST(WindowStack, SaveScreenLeavesOpenWindowsUnclosable) {
    memory::Reset();
    memory::SetStartScreen(PatternPage(), 0, 0);
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        OpenWindow("A"_cp, 5, 3, 60, 15);
        OpenWindow("B"_cp, 20, 8, 75, 20);
        uint16_t fill = BufferFill;
        // Comes from the heap arena that StartToolkit sets up, so it can't be taken any earlier.
        auto* snap = (ScreenSnapshot*)HeapGet(sizeof(ScreenSnapshot));
        CurrentAttribute = 0x5B;
        MoveCursor(3, 2);
        uint16_t min = WindowMin, max = WindowMax;
        SaveScreen(*snap);
        EXPECT_EQ(WindowCount, 0);
        EXPECT_EQ(BufferFill, fill);
        snapshotCells = AllCells();
        // Counted before the close, because a close that found a window would add ten clicks.
        size_t tones = memory::Tones().size();
        CloseWindow();
        EXPECT_TRUE(AllCells() == snapshotCells);
        EXPECT_EQ(memory::Tones().size(), tones);
        // A new window goes above the cells still held.
        OpenWindow("C"_cp, 10, 10, 30, 14);
        // The new window is entry 1 again, as the count began afresh, yet its block starts above
        // the cells of A and B and doesn't overwrite them.
        EXPECT_EQ(WindowTable[1].SavePosition, fill);
        CloseWindow();
        EXPECT_EQ(BufferFill, fill);
        EXPECT_TRUE(AllCells() == snapshotCells);
        // RestoreScreen brings back page, colour, text window and cursor.
        SetTextWindow(1, 1, 80, 25);
        CurrentAttribute = 0x07;
        // Text window, colour, page and cursor are all changed first, so that each check after
        // RestoreScreen shows a value really brought back.
        ClearWindow();
        RestoreScreen(*snap);
        EXPECT_TRUE(AllCells() == snapshotCells);
        EXPECT_EQ(CurrentAttribute, 0x5B);
        EXPECT_EQ(WindowMin, min);
        EXPECT_EQ(WindowMax, max);
        EXPECT_EQ(CursorColumn(), 3);
        EXPECT_EQ(CursorRow(), 2);
        // Restoring brings no window back to close: the page stays as it is and the count stays 0.
        CloseWindow();
        return 0;
    });
    EXPECT_EQ(end.code, 0);
    EXPECT_TRUE(AllCells() == snapshotCells);
    EXPECT_EQ(WindowCount, 0);
}

// The attribute of one cell before and after a single ShadeCell call.
struct ShadeCase {
    bool mono;
    uint8_t before, after;
};
ShadeCase shade;

// On a colour screen a cell with a coloured background keeps the low three bits of its foreground,
// on black: 1Eh becomes 06h. One with a black background becomes 70h, so shading the same cell
// twice would light it up. On the monochrome screen, light grey backgrounds go to 00h and black
// ones to 70h.
TEST(WindowStack, ShadeCellOnColourAndMonochromeScreens) {
    const ShadeCase cases[] = {
        {false, 0x1E, 0x06}, {false, 0x07, 0x70}, {false, 0x9F, 0x07}, {false, 0x8F, 0x70},
        {true, 0x70, 0x00},  {true, 0x07, 0x70},  {true, 0xF0, 0x00},  {true, 0x78, 0x00}, {true, 0x0F, 0x70},
    };
    for (const ShadeCase& c : cases) {
        memory::Reset();
        memory::SetMonochrome(c.mono);
        // All cells start alike, so the neighbour at column 8 shows whether more than one cell was
        // shaded. The 'q' shows that the character stays.
        memory::SetStartScreen(UniformPage((uint16_t)(c.before << 8 | 'q')), 0, 0);
        shade = c;
        auto end = memory::Run(+[](int, char**) {
            StartToolkit();
            ShadeCell(7, 9);
            return 0;
        });
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(memory::AttributeAt(7, 9), c.after) << c.mono << " " << (int)c.before;
        EXPECT_EQ(memory::RowCodes(9)[6], 'q');
        EXPECT_EQ(memory::AttributeAt(8, 9), c.before);
    }
}

TEST(WindowStack, PutTextWritesStraightIntoTheCells) {
    memory::Reset();
    auto end = memory::Run(+[](int, char**) {
        StartToolkit();
        // PutText counts from 0 over the whole screen and takes no notice of this window.
        SetTextWindow(10, 10, 20, 20);
        // Column 78, row 2 is column 79 of row 3 on the screen: "ab" fills that row and "cd"
        // starts row 4.
        PutText(78, 2, 0x3C, "abcd"_cp);  // runs on into the next row
        PutText(0, 0, 0x3C, ""_cp);
        observed[0] = CursorColumn();
        observed[1] = CursorRow();
        PutText(0, 25, 0x3C, "x"_cp);  // past the page: adapter memory
        // Row 25 from 0 starts at cell 25 * 80 = 2000, the first past the page. The cell holds the
        // attribute 3Ch and 'x', which is 78h.
        observed[2] = VideoMemory[2000];
        // Cell 255 * 80 + 10 = 20410. This call has to come last, as its range fault ends the
        // program with 201; the observed values are stored before it.
        PutText(10, 255, 0x3C, "y"_cp);  // past the adapter memory
        return 0;
    });
    EXPECT_EQ(end.code, 201);
    EXPECT_EQ(memory::RowCodes(3).substr(78, 2), "ab");
    EXPECT_EQ(memory::RowCodes(4).substr(0, 2), "cd");
    EXPECT_EQ(memory::AttributeAt(1, 4), 0x3C);
    // The empty text at the top left wrote nothing, not even a colour.
    EXPECT_EQ(memory::AttributeAt(1, 1), 0x07);
    EXPECT_EQ(observed[0], 1);  // the cursor stays where it was
    EXPECT_EQ(observed[1], 1);
    EXPECT_EQ(observed[2], 0x3C78);
}

}  // namespace
