// How the document's bytes become screen rows, seen on the page of a running
// Viewer: glyphs, tabs, line ends, the 80-column rule, blocks and their table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "viewer/block_format.h"
#include "viewer/file_layout.h"
#include "viewer/navigation.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

struct FormatCase {
    const char* name;
    std::string document;
    std::vector<std::string> rows;  // screen rows from row 2 on, trailing blanks removed
};

TEST(BlockFormat, BytesBecomeRowsOfCells) {
    std::string a80(80, 'a'), x78(78, 'x');
    const FormatCase cases[] = {
        {"a line of exactly 80 columns gives one row", a80 + "\r\nb\r\n", {a80, "b"}},
        {"a line of 81 columns gives two rows", a80 + "a\r\nb\r\n", {a80, "a", "b"}},
        {"a tab at column 78 fills the row", x78 + "\tyz\r\n", {x78, "yz"}},
        {"tabs go to the next multiple of 8", "a\tb\t\tc\r\n\tX\r\n", {"a       b               c", "        X"}},
        {"a CR without LF and a lone LF show as glyphs", "ab\rcd\r\nef\ngh\r\n", {"ab\x11" "cd", "ef\x1fgh"}},
        {"control bytes and 255 show as their glyphs",
         std::string("\x00\x07\x08\x1a\xff\x01\x0c\x1b\x0e|", 10) + "\r\n",
         {std::string("\x40\x0d\x1b\xfe\x16\x01\x0c\x1b\x0e|", 10)}},
        {"a CR that is the document's last byte shows as a glyph", "abc\r", {"abc\x11"}},
        {"80 columns then a lone CR: the CR starts the next row", a80 + "\rX\r\n", {a80, "\x11X"}},
        {"a last line without line end still gives its row", "one\r\ntwo", {"one", "two"}},
    };
    for (const FormatCase& c : cases) {
        PrepareViewer(WriteSelfListingFile(c.document));
        ASSERT_TRUE(RunViewer().inputExhausted) << c.name;
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(TrimmedCodes((int)i + 2), c.rows[i]) << c.name << ", row " << i;
        EXPECT_EQ(Viewer.RowsInBuffer, (int)c.rows.size()) << c.name;
        // The rows after the document are blank, grey on black.
        EXPECT_EQ(TrimmedCodes((int)c.rows.size() + 2), "") << c.name;
        EXPECT_EQ(memory::AttributeAt(1, (int)c.rows.size() + 2), 0x07) << c.name;
    }
}

TEST(BlockFormat, DocumentCellsAndFillerTakeTheTextColour) {
    PrepareViewer(WriteSelfListingFile(std::string(78, 'x') + "\tyz\r\nkurz\r\n"));
    RunViewer();
    for (int column : {1, 78, 79, 80}) EXPECT_EQ(memory::AttributeAt(column, 2), TestTextColour) << column;
    for (int column : {1, 5, 80}) EXPECT_EQ(memory::AttributeAt(column, 4), TestTextColour) << column;
    EXPECT_EQ(memory::AttributeAt(1, 5), 0x07);
}

TEST(BlockFormat, DocumentEndsWithTheEmptyLineAndTheEndLine) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(5))));
    RunViewer();
    EXPECT_EQ(TrimmedCodes(6), "Zeile 5");
    EXPECT_EQ(TrimmedCodes(7), "");
    EXPECT_EQ(TrimmedCodes(8), "--Ende--");
    EXPECT_EQ(Viewer.RowsInBuffer, 7);
}

TEST(BlockFormat, DocumentOfExactlyOneHundredRows) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(98))));
    RunViewer();
    EXPECT_EQ(Viewer.CurrentBlock, 0u);
    EXPECT_EQ(Viewer.RowsInBuffer, 100);
    EXPECT_EQ(BlockOffset(1), Viewer.FileEnd);  // block 1 was read and gave nothing
}

// Lines of 80 columns take 82 bytes each: a block of 100 of them still makes
// 100 rows, so the document never seems to end early.
TEST(BlockFormat, FullLinesFillWholeBlocks) {
    std::vector<std::string> lines;
    for (int i = 0; i < 250; ++i) lines.push_back(std::string(74, 'a' + i % 26) + std::to_string(100000 + i));
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    End();
    RunViewer();
    EXPECT_EQ(BlockOffset(1), DocumentOffset + 8200u);
    EXPECT_EQ(TrimmedCodes(22), lines[249]);
    EXPECT_EQ(TrimmedCodes(24), "--Ende--");
    EXPECT_EQ(Viewer.CurrentBlock, 1u);
    EXPECT_EQ(Viewer.RowsInBuffer, 152);
}

TEST(BlockFormat, FileShorterThanTheViewerAreaShowsAnEmptyDocument) {
    for (size_t size : {0u, 100u, ViewerAreaSize - 1}) {
        std::string bytes(size, '\x4f');
        PrepareViewer(WriteRawFile(bytes));
        ASSERT_TRUE(RunViewer().inputExhausted) << size;
        EXPECT_EQ(Viewer.RowsInBuffer, 0) << size;
        for (int row = 2; row <= 24; ++row) EXPECT_EQ(TrimmedCodes(row), "") << size;
        EXPECT_EQ(memory::AttributeAt(1, 2), 0x07) << size;
        EXPECT_EQ(memory::AttributeAt(1, 1), 0x70) << size;   // bars black on grey
        EXPECT_EQ(memory::AttributeAt(1, 25), 0x70) << size;
    }
}

TEST(BlockFormat, BlocksStartEveryHundredRows) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(1000))));
    End();
    Up();  // measures the blocks up to the last
    RunViewer();
    EXPECT_TRUE(Viewer.FrontIsLast);
    EXPECT_EQ(Viewer.FrontBlock, 10u);
    EXPECT_EQ(BlockOffset(0), DocumentOffset);
    // "Zeile 1" to "Zeile 9" take 9 bytes with CR LF, the next 90 lines 10, "Zeile 100" 11.
    EXPECT_EQ(BlockOffset(1), DocumentOffset + 9 * 9 + 90 * 10 + 11);
    EXPECT_EQ(BlockOffset(10), Viewer.FileEnd - 12);  // the empty line and the end line
}

// A document that runs on past 4 GiB (a sparse file: the hole reads as zero
// bytes, shown as rows of @): End reaches its last lines, and the status bar
// gives the whole size. A line end shortly before the 4 GiB mark starts the
// last line of zero bytes there, so that the end is laid out from 64-bit
// offsets without the walk back through 4 GiB of one line.
TEST(BlockFormat, DocumentBeyondFourGibibytes) {
    std::string path = WriteSelfListingFile("Anfang\r\n");
    const long long end = (4LL << 30) + (1 << 20);
    const std::string lineEnd = "\r\n", last = "\r\nSchluss\r\n\r\n--Ende--\r\n";
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, lineEnd.data(), lineEnd.size(), (4LL << 30) - 4096), (ssize_t)lineEnd.size());
    ASSERT_EQ(pwrite(fd, last.data(), last.size(), end), (ssize_t)last.size());
    close(fd);
    PrepareViewer(path);
    End();
    RunViewer();
    EXPECT_EQ(TrimmedCodes(24), "--Ende--");
    EXPECT_EQ(TrimmedCodes(22), "Schluss");
    EXPECT_EQ(TrimmedCodes(20), std::string(80, '@'));
    EXPECT_TRUE(Viewer.EndPending);  // the last page came from the file's end
    std::string digits = std::to_string(end + (long long)last.size()), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) grouped += '.';
        grouped += digits[i];
    }
    EXPECT_NE(TrimmedCodes(1).find(" " + grouped + " Bytes"), std::string::npos) << TrimmedCodes(1);
    RemoveViewerFile();
}

}  // namespace
