// The page at the heights terminals have: 24 rows (a page of 22), 25 (23, the
// page of the design), 52 (50) and the tallest page of 100 rows; a terminal
// that changes its size while the Viewer runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "viewer/block_format.h"
#include "viewer/navigation.h"
#include "viewer/search.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

constexpr int TerminalHeights[] = {24, 25, 52, 102};
const std::string KeyLineStart = "  F1 = Hilfe \xb3";

// Numbered lines, padded with dots to `width` characters when that is longer.
std::string Line(long documentRow, size_t width = 0) {
    std::string line = "Zeile " + std::to_string(documentRow + 1);
    if (line.size() < width) line.resize(width, '.');
    return line;
}

void Prepare(int terminalRows, const std::vector<std::string>& lines) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    memory::SetTerminalRows(terminalRows);
}

// Status bar on row 1, the page's rows from the document row on, the key
// line on the terminal's last row.
void ExpectPage(int terminalRows, long documentRow, long documentRows, size_t width = 0) {
    SCOPED_TRACE("terminal rows " + std::to_string(terminalRows));
    EXPECT_EQ(TrimmedCodes(1).substr(0, 8), "Brevikon");
    for (int row = 2; row < terminalRows; ++row) {
        long shown = documentRow + row - 2;
        std::string expected = shown < documentRows - 2 ? Line(shown, width) : shown == documentRows - 1 ? "--Ende--" : "";
        ASSERT_EQ(TrimmedCodes(row), expected) << "screen row " << row;
    }
    EXPECT_EQ(TrimmedCodes(terminalRows).substr(0, 14), KeyLineStart);
    for (int column = 1; column <= 80; column += 79) {
        EXPECT_EQ(memory::AttributeAt(column, 1), TestBarColour);
        EXPECT_EQ(memory::AttributeAt(column, terminalRows), TestBarColour);
    }
}

// The page and the view's place in the buffer agree.
void ExpectScreen(int terminalRows, long documentRow, long documentRows) {
    EXPECT_EQ(ViewRow(), documentRow);
    ExpectPage(terminalRows, documentRow, documentRows);
}

// The columns (1-based) of a screen row whose cells are marked.
std::vector<int> Marked(int row) {
    std::vector<int> columns;
    for (int c = 1; c <= 80; ++c)
        if (memory::AttributeAt(c, row) == 0x70) columns.push_back(c);
    return columns;
}

TEST(PageHeight, PagingEndAndHomeFollowThePage) {
    constexpr long Rows = 1002;  // 1000 lines, the empty line and "--Ende--"
    struct Case {
        const char* name;
        std::vector<void (*)()> keys;
        long (*row)(int page);  // the document row on top, for a page of that many rows
    } cases[] = {
        {"first page", {}, [](int) { return 0L; }},
        {"a page on keeps three rows", {PgDn}, [](int page) { return (long)page - 3; }},
        {"three pages on, one back", {PgDn, PgDn, PgDn, PgUp}, [](int page) { return 2L * (page - 3); }},
        {"down and up by rows", {Down, Down, Down, Up}, [](int) { return 2L; }},
        {"over both ends of the buffer", {PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn},
         [](int page) { return std::min(12L * (page - 3), Rows - page); }},
        {"end shows the last rows", {End}, [](int page) { return Rows - page; }},
        {"a page back from the end", {End, PgUp}, [](int page) { return Rows - page - (page - 3); }},
        {"page down at the end stays", {End, PgDn, Down}, [](int page) { return Rows - page; }},
        {"home from the end", {End, Home}, [](int) { return 0L; }},
    };
    for (int terminalRows : TerminalHeights) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Prepare(terminalRows, NumberedLines(1000));
            for (auto key : c.keys) key();
            ASSERT_TRUE(RunViewer().inputExhausted);
            EXPECT_EQ(Viewer.PageRows, terminalRows - 2);
            ExpectScreen(terminalRows, c.row(terminalRows - 2), Rows);
        }
    }
}

TEST(PageHeight, ShortDocumentLeavesBlankRowsDownToTheKeyLine) {
    for (int terminalRows : TerminalHeights) {
        Prepare(terminalRows, NumberedLines(5));
        PgDn();
        End();
        RunViewer();
        ExpectScreen(terminalRows, 0, 7);
        EXPECT_EQ(memory::AttributeAt(40, terminalRows - 1), 0x07);
    }
}

// A hit in the last five rows of a page stays on the page after the step of
// the search, which is the page less five rows; a hit just below the page
// is found one step on; a hit on the page's last row is marked there.
TEST(PageHeight, SearchStepsByThePageLessFiveRows) {
    for (int terminalRows : TerminalHeights) {
        int page = terminalRows - 2;
        SCOPED_TRACE("terminal rows " + std::to_string(terminalRows));
        std::vector<std::string> lines(400, "nichts");

        lines[page - 1] = "ziel";  // the first page's last row
        Prepare(terminalRows, lines);
        F7();
        memory::Text("ziel");
        memory::Enter();
        F8();
        RunViewer();
        EXPECT_EQ(ViewRow(), page - 5);
        EXPECT_EQ(Marked(2 + 4), std::vector<int>({1, 2, 3, 4}));
        EXPECT_TRUE(memory::Tones().empty());

        lines[page - 1] = "nichts";
        lines[page] = "ziel";  // just below the first page
        Prepare(terminalRows, lines);
        F7();
        memory::Text("ziel");
        memory::Enter();
        RunViewer();
        EXPECT_EQ(ViewRow(), page - 5);
        EXPECT_EQ(Marked(2 + 5), std::vector<int>({1, 2, 3, 4}));
        EXPECT_EQ(TrimmedCodes(terminalRows).substr(0, 14), KeyLineStart);
    }
}

TEST(PageHeight, SearchPromptAndHelpWindow) {
    for (int terminalRows : TerminalHeights) {
        SCOPED_TRACE("terminal rows " + std::to_string(terminalRows));
        Prepare(terminalRows, NumberedLines(300));
        F7();
        memory::Text("abc");
        RunViewer();
        EXPECT_EQ(TrimmedCodes(terminalRows), "Suchen nach : abc");

        // The help window stands where it does on the 25-row page, whatever
        // the height, and leaves the page as it was.
        Prepare(terminalRows, NumberedLines(300));
        F1();
        RunViewer();
        EXPECT_EQ(TrimmedRow(4).substr(10, 3), "╔");
        EXPECT_EQ(TrimmedRow(18).substr(10, 3), "╚");
        EXPECT_EQ(memory::AttributeAt(12, 8), 0x1E);
        EXPECT_EQ(TrimmedCodes(terminalRows).substr(0, 14), KeyLineStart);

        Prepare(terminalRows, NumberedLines(300));
        F1();
        memory::Escape();
        RunViewer();
        ExpectScreen(terminalRows, 0, 302);
    }
}

TEST(PageHeight, OutsideTheHeightsOfAPage) {
    // Too few rows: the terminal shows its request to enlarge, the page
    // stays one of 25 rows meanwhile.
    Prepare(20, NumberedLines(300));
    RunViewer();
    EXPECT_EQ(Viewer.PageRows, 23);
    ExpectScreen(25, 0, 302);
    // More rows than the tallest page: the page of 100 rows at the top.
    Prepare(150, NumberedLines(300));
    End();
    RunViewer();
    EXPECT_EQ(Viewer.PageRows, 100);
    ExpectScreen(102, 302 - 100, 302);
}

TEST(PageHeight, ResizeKeepsTheTopRow) {
    constexpr long Rows = 1002;
    struct Case {
        const char* name;
        int startRows;
        std::vector<int> sizes;
        std::vector<void (*)()> keysBefore;
        long row;
    } cases[] = {
        {"taller and back", 25, {52, 25}, {PgDn, PgDn, PgDn}, 60},
        {"shorter", 52, {24}, {PgDn}, 47},
        {"over the buffer's end", 25, {102}, {PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn, PgDn}, 180},
        // At the end a taller page takes the rows before it.
        {"taller at the end", 24, {52}, {End}, Rows - 50},
        {"too small for a while", 52, {20, 30}, {PgDn}, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.startRows, NumberedLines(1000));
        for (auto key : c.keysBefore) key();
        for (int rows : c.sizes) {
            memory::After(100);
            memory::Resize(rows);
        }
        ASSERT_TRUE(RunViewer().inputExhausted);
        ExpectScreen(c.sizes.back() < 24 ? 25 : c.sizes.back(), c.row, Rows);
    }
}

// A long document's End lays out only the last page from the file's end:
// a taller terminal then needs rows before it that were never laid out, and
// a shorter one keeps its top row, from which Up goes on once the blocks
// are measured (lines of 78 characters, so that few rows fill the bytes
// laid out).
TEST(PageHeight, ResizeAfterAnEndFromTheFileEnd) {
    constexpr long Rows = 5002;
    constexpr size_t Width = 78;
    std::vector<std::string> lines;
    for (long row = 0; row < Rows - 2; ++row) lines.push_back(Line(row, Width));
    struct Case {
        int startRows, rows;
        bool up;
        long top;
    } cases[] = {
        {24, 52, false, Rows - 50},   {24, 52, true, Rows - 51},   {24, 102, false, Rows - 100},
        {24, 102, true, Rows - 101},  {52, 24, false, Rows - 50},  {52, 24, true, Rows - 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.startRows) + " to " + std::to_string(c.rows) + (c.up ? " rows, then Up" : " rows"));
        Prepare(c.startRows, lines);
        End();
        memory::After(100);
        memory::Resize(c.rows);
        if (c.up) Up();
        ASSERT_TRUE(RunViewer().inputExhausted);
        ExpectPage(c.rows, c.top, Rows, Width);
        // The rows came from the file's end: the view's row shows once the blocks are measured.
        SettleEnd();
        if (c.up) {
            EXPECT_EQ(ViewRow(), c.top);
        }
    }
}

}  // namespace
