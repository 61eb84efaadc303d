// Search: the prompt, folding of case and umlauts, hits across row ends,
// the walk page by page, F8, and the marks in the buffer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "viewer/block_format.h"
#include "viewer/file_layout.h"
#include "viewer/navigation.h"
#include "toolkit/string_utils.h"
#include "viewer/search.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

void Search(const std::string& term) {
    F7();
    memory::Text(term);
    memory::Enter();
}

// The columns (1-based) of a screen row whose cells are marked.
std::vector<int> Marked(int row) {
    std::vector<int> columns;
    for (int c = 1; c <= 80; ++c)
        if (memory::AttributeAt(c, row) == 0x70) columns.push_back(c);
    return columns;
}

std::vector<int> Span(int from, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(from + i);
    return v;
}

std::vector<std::string> Filler(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back("nichts " + std::to_string(i));
    return lines;
}

// The search looks for the bytes that show a character before it looks
// closer, and takes at most two of them per character.
TEST(Search, EveryFoldedCharacterIsShownByAtMostTwoBytes) {
    for (unsigned c = 0; c < 256; ++c) {
        int bytes = 0;
        for (unsigned b = 0; b < 256; ++b) bytes += UpCaseChar(CellGlyph((uint8_t)b)) == c;
        EXPECT_LE(bytes, 2) << c;
    }
}

TEST(Search, EmptyTermSearchesNothing) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(100))));
    PgDn();
    Search("");
    F8();
    RunViewer();
    EXPECT_EQ(Viewer.TopRow, 20);
    EXPECT_TRUE(memory::Tones().empty());
    EXPECT_EQ(Viewer.SearchTerm.len, 0);
}

TEST(Search, F8BeforeAnyTermDoesNothing) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument({"tmp viewer-test DOKU /"})));
    F8();
    RunViewer();
    EXPECT_EQ(Viewer.TopRow, 0);
    EXPECT_TRUE(memory::Tones().empty());
    EXPECT_TRUE(Marked(2).empty());
}

TEST(Search, CaseAndUmlautsDoNotMatter) {
    std::vector<std::string> lines = {"wort Wort WORT woRt wor", "f\x81r F\x9aR fur F\x81r"};
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    Search("wort");
    RunViewer();
    std::vector<int> wort = Span(1, 4);
    for (int start : {6, 11, 16}) for (int c : Span(start, 4)) wort.push_back(c);
    EXPECT_EQ(Marked(2), wort);
    EXPECT_TRUE(Marked(3).empty());
    EXPECT_EQ(memory::AttributeAt(1, 3), TestTextColour);

    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    Search("für");
    RunViewer();
    std::vector<int> fuer = Span(1, 3);
    for (int c : Span(5, 3)) fuer.push_back(c);
    for (int c : Span(13, 3)) fuer.push_back(c);
    EXPECT_EQ(Marked(3), fuer);
    EXPECT_EQ(Viewer.SearchTerm.len, 3);
    EXPECT_EQ(Viewer.SearchTerm.ch[1], 154);  // folded to Ü
}

TEST(Search, TermBeginningWithAnUmlaut) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument({"\x81" "ber \x9a" "BER \x81" "BER uber"})));
    Search("über");
    RunViewer();
    std::vector<int> expected = Span(1, 4);
    for (int start : {6, 11}) for (int c : Span(start, 4)) expected.push_back(c);
    EXPECT_EQ(Marked(2), expected);
}

TEST(Search, OneCharacterMarksEveryOccurrenceOnTheFirstPageWithOne) {
    std::vector<std::string> lines = Filler(60);
    lines[30] = "axbXc";
    lines[35] = "xx";
    lines[50] = "x";  // beyond that page
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    Search("X");
    RunViewer();
    EXPECT_EQ(ViewRow(), 18);  // the first page holding row 30
    EXPECT_EQ(Marked(2 + 30 - 18), std::vector<int>({2, 4}));
    EXPECT_EQ(Marked(2 + 35 - 18), std::vector<int>({1, 2}));
    int marks = 0;
    for (int row = 2; row <= 24; ++row) marks += (int)Marked(row).size();
    EXPECT_EQ(marks, 4);
}

TEST(Search, HitAcrossTheEndOfARow) {
    std::vector<std::string> lines = Filler(10);
    lines[4] = std::string(78, '.') + "wort";  // wraps after "wo"
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    Search("wort");
    RunViewer();
    EXPECT_EQ(Marked(6), std::vector<int>({79, 80}));
    EXPECT_EQ(Marked(7), std::vector<int>({1, 2}));
}

// A line of exactly 80 columns ends its row with its CR LF: a hit may run on
// from it into the next line's row, also in blocks that the walk passes
// without formatting them.
TEST(Search, HitAcrossALineOfEightyColumnsFarAhead) {
    std::vector<std::string> lines = Filler(1000);
    lines[650] = std::string(78, '.') + "wo";
    lines[651] = "rt und mehr";
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    Search("wort");
    RunViewer();
    EXPECT_EQ(ViewRow(), 630);  // the first page of the walk holding rows 650 and 651
    EXPECT_EQ(Marked(2 + 650 - 630), std::vector<int>({79, 80}));
    EXPECT_EQ(Marked(2 + 651 - 630), std::vector<int>({1, 2}));
}

// The search reads the document in chunks of ChunkSize bytes, each one
// again from a little before the end of the one before, so that a word
// that begins near a chunk's end is seen whole. Words of ordinary text
// beginning at every byte around the first chunk's end, a short one and one
// of the longest a term can be, are found and marked.
TEST(Search, WordsAcrossTheBorderOfTheReadChunks) {
    // 12 letters, and 67: the longest term.
    const std::string words[] = {"eisvogelnest", "donaudampfschifffahrtsgesellschaftskapitaensmuetzenabzeichenherstel"};
    for (const std::string& word : words) {
        for (unsigned start = ChunkSize - 160; start <= ChunkSize + 2; ++start) {
            SCOPED_TRACE(word.substr(0, 8) + " at " + std::to_string(start));
            // Lines of 8 bytes up to a few bytes before the start, then the
            // word's line, with up to 7 bytes before the word.
            std::string document;
            int line = 0;
            for (; document.size() + 8 <= start; ++line) document += "nichts\r\n";
            std::string before(start - document.size(), 'b');
            document += before + word + " und mehr\r\n";
            for (int i = 0; i < 100; ++i) document += "nichts\r\n";
            PrepareViewer(WriteSelfListingFile(document + "\r\n--Ende--\r\n"));
            Search(word);
            RunViewer();
            ASSERT_TRUE(memory::Tones().empty());
            int row = 2 + line - (int)ViewRow();
            ASSERT_GE(row, 2);
            ASSERT_LE(row, 24);
            EXPECT_EQ(Marked(row), Span((int)before.size() + 1, (int)word.size()));
            RemoveViewerFile();
        }
    }
}

TEST(Search, HitCannotRunIntoTheKeyLine) {
    std::vector<std::string> lines = Filler(60);
    lines[22] = std::string(78, '.') + "wort";  // rows 22 and 23: the page from row 0 ends with row 22
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    Search("wort");
    RunViewer();
    EXPECT_EQ(ViewRow(), 18);
    EXPECT_EQ(Marked(2 + 22 - 18), std::vector<int>({79, 80}));
    EXPECT_EQ(Marked(2 + 23 - 18), std::vector<int>({1, 2}));
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(memory::AttributeAt(c, 25), TestBarColour);
}

TEST(Search, F8AfterAHitInTheLastRowsFindsItAgain) {
    std::vector<std::string> lines = Filler(100);
    lines[20] = "das ziel";
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    Search("ziel");
    F8();
    RunViewer();
    EXPECT_EQ(ViewRow(), 18);
    EXPECT_EQ(Marked(4), Span(5, 4));
    EXPECT_TRUE(memory::Tones().empty());
}

TEST(Search, NothingFoundSoundsTheAlarmOnTheLastPage) {
    std::vector<std::string> lines = Filler(300);
    lines[5] = "ziel";
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    Search("ziel");
    F8();  // no further hit
    RunViewer();
    EXPECT_EQ(TrimmedCodes(24), "--Ende--");
    EXPECT_EQ(Viewer.TopRow + 23, Viewer.RowsInBuffer);
    const auto& tones = memory::Tones();
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].hz, 1760u);
    EXPECT_EQ(tones[1].hz, 880u);
}

// The walk goes page by page up to the document's end: a hit between the
// view and the last page is found, also once the last block is in the buffer.
TEST(Search, NoRowsArePassedOverNearTheEnd) {
    std::vector<std::string> lines = Filler(348);  // 350 rows, the last block from row 300 on
    lines[310] = "ziel";
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    Search("ziel");
    RunViewer();
    EXPECT_EQ(ViewRow(), 288);  // steps of 18 rows: the first page holding row 310
    EXPECT_EQ(Marked(2 + 310 - 288), Span(1, 4));
}

// A sparse document: text, a hole of 64 MiB (read as zero bytes, shown as
// rows of @), text. A term that is not there takes the view to the last
// page with the alarm and counts no row on the way; a term at the end is
// found behind the hole; a term of @ is found in the hole, and one that
// begins with the hole's last byte at its very end (the text behind it
// starting a block of the file system, so that the hole ends right there).
TEST(Search, SparseDocument) {
    struct Case {
        const char* term;
        bool found;
        int markedRow;  // screen row of the first mark; 0: on any row
    } cases[] = {{"eisvogel", false, 0}, {"schluss", true, 0}, {"@@@", true, 3}, {"@schluss", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        std::string path = WriteSelfListingFile("Anfang\r\n");
        std::string tail = "Schluss\r\n";
        // The last page lies further on, its rows more than a block's bytes
        // behind the hole.
        for (int i = 0; i < 1100; ++i) tail += "nichts\r\n";
        tail += "\r\n--Ende--\r\n";
        int fd = open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), (DocumentOffset + (64 << 20)) / 4096 * 4096), (ssize_t)tail.size());
        close(fd);
        PrepareViewer(path);
        Search(c.term);
        RunViewer();
        EXPECT_EQ(memory::Tones().size(), c.found ? 0u : 3u);
        if (!c.found) {
            EXPECT_EQ(TrimmedCodes(24), "--Ende--");
            EXPECT_TRUE(Viewer.EndPending);
            EXPECT_LT(Viewer.FrontBlock, 3u);
        } else if (c.markedRow) {
            EXPECT_EQ(Marked(c.markedRow), Span(1, 80));
        } else {
            bool marked = false;
            for (int row = 2; row <= 24; ++row) marked |= memory::AttributeAt(1, row) == 0x70 || !Marked(row).empty();
            EXPECT_TRUE(marked);
        }
        RemoveViewerFile();
    }
}

TEST(Search, MarksStayInTheBufferUntilTheirBlockIsFormattedAgain) {
    std::vector<std::string> lines = Filler(1000);
    lines[3] = "ziel";
    lines[500] = "noch ein ziel";
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    Search("ziel");
    PgDn();
    PgUp();
    RunViewer();
    EXPECT_EQ(Marked(5), Span(1, 4));

    PrepareViewer(WriteSelfListingFile(ConvertedDocument(lines)));
    Search("ziel");
    F8();  // on to row 500, far away
    Home();
    RunViewer();
    EXPECT_TRUE(Marked(5).empty());
}

TEST(Search, PromptOnTheKeyLineInTheCurrentColour) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
    F7();
    memory::Text("abc");
    RunViewer();
    EXPECT_EQ(TrimmedCodes(25), "Suchen nach : abc");
    EXPECT_EQ(memory::AttributeAt(1, 25), 0x0F);
    EXPECT_EQ(memory::AttributeAt(40, 25), 0x0F);

    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
    F1();
    memory::After(100);
    memory::Enter();
    memory::After(100);  // keys typed at once would be swallowed with the one that closes the help
    F7();
    RunViewer();
    EXPECT_EQ(TrimmedCodes(25), "Suchen nach :");
    EXPECT_EQ(memory::AttributeAt(1, 25), 0x1E);  // left behind by the help window
}

TEST(Search, InputPastTheRowScrollsAndTheScreenComesBack) {
    std::string typed(90, 'q');
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
    F7();
    memory::Text(typed);
    RunViewer();
    // The echo ran on past column 80 of row 25: the screen moved up a row.
    EXPECT_EQ(TrimmedCodes(24), "Suchen nach : " + typed.substr(0, 66));
    EXPECT_EQ(TrimmedCodes(25), typed.substr(66));
    EXPECT_EQ(TrimmedCodes(1), "Zeile 1");

    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
    F7();
    memory::Text(typed);
    memory::Enter();
    RunViewer();
    EXPECT_EQ(TrimmedCodes(1).substr(0, 8), "Brevikon");
    EXPECT_EQ(TrimmedCodes(25).substr(0, 13), "  F1 = Hilfe ");
    EXPECT_EQ(Viewer.SearchTerm.len, 67);   // the first 67 characters
    EXPECT_EQ(memory::Tones().size(), 3u);  // not found
}

TEST(Search, KeyLineComesBackAfterThePrompt) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
    Search("zeile 7");
    RunViewer();
    EXPECT_EQ(TrimmedCodes(25).substr(0, 14), "  F1 = Hilfe \xb3");
    EXPECT_EQ(memory::AttributeAt(1, 25), TestBarColour);
    EXPECT_EQ(Marked(8), Span(1, 7));
}

}  // namespace
