// End in a long document: the last page is laid out from the file's end
// and the blocks before it are measured only when a key needs them; every row, mark and view afterwards is the one a walk through
// every block gives (the reference model, differential_check.h).
#include <gtest/gtest.h>

#include <random>

#include "tests/viewer/differential_check.h"
#include "viewer/block_format.h"
#include "viewer/navigation.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using A = Action;

// Lines "Zeile 1" ... so that with the empty line and the end line the
// document has `rows` rows.
std::string DocumentOfRows(int rows) { return ConvertedDocument(NumberedLines(rows - 2)); }

// A search that marks the first page and leaves its term for F8 (which
// then marks the last pages), up and down from the end over block edges,
// and back: the first End is measured by F8 or by the move up, in the
// second sequence the End after Home.
std::vector<Step> AroundTheEnd(bool atOnce) {
    std::vector<Step> steps = {{A::Search, "zeile 1"}, {A::End, ""}};
    if (!atOnce) steps.insert(steps.end(), {{A::Home, ""}, {A::End, ""}});
    for (Action a : {A::SearchAgain, A::Up, A::PageUp, A::PageUp, A::PageUp, A::PageUp, A::PageUp, A::PageUp,
                     A::Down, A::PageDown, A::End, A::SearchAgain, A::PageUp, A::PageUp, A::PageUp, A::PageUp,
                     A::PageUp, A::PageUp, A::PageUp, A::PageDown, A::PageDown, A::PageDown, A::PageDown,
                     A::PageDown, A::PageUp, A::Home, A::End, A::PageUp, A::End, A::Up})
        steps.push_back({a, ""});
    return steps;
}

// Each step is checked: the run is compared after every prefix of it.
TEST(End, EveryLastBlockSizeMatchesTheReference) {
    for (int lastRows : {0, 1, 22, 23, 99})
        for (bool atOnce : {true, false}) {
            std::vector<Step> steps = AroundTheEnd(atOnce);
            for (size_t n = 1; n <= steps.size(); ++n)
                ASSERT_EQ(CheckRun(DocumentOfRows(1000 + lastRows), {steps.begin(), steps.begin() + (long)n}), "")
                    << lastRows << " rows in the last block, " << (atOnce ? "F8 at once" : "after Home")
                    << ", after " << n << " steps";
        }
}

TEST(End, PgUpFromTheEndShowsWhatPgDnFromTheStartShows) {
    // 23 + 20 * (7 + 50) rows: 7 pages up from the end is 50 pages down from the start.
    const int rows = 23 + 20 * 57;
    PrepareViewer(WriteSelfListingFile(DocumentOfRows(rows)));
    End();
    Repeat(7, PgUp);
    RunViewer();
    std::vector<std::string> fromEnd = PageCodes();
    PrepareViewer(WriteSelfListingFile(DocumentOfRows(rows)));
    Repeat(50, PgDn);
    RunViewer();
    EXPECT_EQ(PageCodes(), fromEnd);
    EXPECT_EQ(TrimmedCodes(2), "Zeile " + std::to_string(20 * 50 + 1));
}

TEST(End, MeasuresNothingUntilTheBlocksAreNeeded) {
    PrepareViewer(WriteSelfListingFile(DocumentOfRows(5000)));
    End();
    Repeat(3, PgDn);  // the last page stays: nothing to measure
    RunViewer();
    EXPECT_TRUE(Viewer.EndPending);
    EXPECT_EQ(Viewer.FrontBlock, 1u);  // the start of the buffer's second block
    EXPECT_FALSE(Viewer.FrontIsLast);
    EXPECT_EQ(TrimmedCodes(24), "--Ende--");
    EXPECT_EQ(TrimmedCodes(2), "Zeile 4978");
    // Home leaves the end unmeasured, and so do moves up from the end, across
    // the buffer's first row too: their rows are laid out back from the end.
    PrepareViewer(WriteSelfListingFile(DocumentOfRows(5000)));
    End();
    Home();
    End();
    Up();
    Repeat(6, PgUp);
    RunViewer();
    EXPECT_TRUE(Viewer.EndPending);
    EXPECT_EQ(Viewer.FrontBlock, 1u);
    EXPECT_EQ(TrimmedCodes(2), "Zeile " + std::to_string(4978 - 1 - 6 * 20));
    // Where the buffer lies once the blocks are measured: where the walk left it.
    SettleEnd();
    EXPECT_TRUE(Viewer.FrontIsLast);
    EXPECT_EQ(Viewer.FrontBlock, 50u);
    EXPECT_EQ(Viewer.CurrentBlock, 48u);
    EXPECT_EQ(ViewRow(), 4977 - 1 - 6 * 20);
}

TEST(End, LongLastLineWithoutLineEnds) {
    // A line of 5 MB (65,536 rows and a bit) at the end: End reads it back to
    // its start once; the rows around it are those of the reference.
    std::string doc = ConvertedDocument(NumberedLines(150));
    doc.insert(doc.size() - 12, std::string(5 << 20, 'x') + "Schluss\r\n");
    EXPECT_EQ(CheckRun(doc, {{A::End, ""}, {A::Up, ""}, {A::PageUp, ""}, {A::End, ""}, {A::PageUp, ""},
                             {A::Home, ""}, {A::End, ""}, {A::Search, "schluss"}, {A::PageUp, ""}}),
              "");
}

TEST(End, LastLineOfExactlyOneHundredRows) {
    // Laid out from its start, the last line fills the second half exactly:
    // the rows past it are none, and paging on from the last page stays there.
    std::string doc = ConvertedDocument(NumberedLines(3000)) + std::string(8000, 'y') + "\r\n";
    EXPECT_EQ(CheckRun(doc, {{A::End, ""}, {A::PageDown, ""}, {A::Down, ""}}), "");
    EXPECT_EQ(CheckRun(doc, {{A::End, ""}, {A::PageDown, ""}, {A::Down, ""}, {A::Up, ""}}), "");
}

TEST(End, MoreBlocksThanTheTableKeepsStarts) {
    // 420,000 rows: the table of 4096 starts keeps every second one.
    std::string doc = "Wort am Anfang\r\n";
    for (int i = 0; i < 420000; ++i) doc += i % 7 ? "\r\n" : "x\r\n";
    doc += "Wort am Ende\r\n";
    EXPECT_EQ(CheckRun(doc, {{A::End, ""}, {A::PageUp, ""}, {A::Home, ""}, {A::Search, "wort am e"},
                             {A::PageUp, ""}, {A::PageUp, ""}, {A::Up, ""}, {A::Search, "wort"}, {A::SearchAgain, ""},
                             {A::End, ""}, {A::PageUp, ""}}),
              "");
}

// Text, then a line of 2 MiB or a hole of 8 MiB (zero bytes, no line end),
// then 800 rows: End lays out the last rows from the file's end; the moves
// up towards the long line measure the blocks rather than read it back for
// every block, and every row and block is the reference's. With fewer rows
// after it, End measures the blocks at once.
TEST(End, LongLineOrHoleBeforeTheRowsIsMeasuredNotReadBack) {
    for (char filler : {'x', '\0'}) {
        SCOPED_TRACE(filler ? "long line" : "hole");
        std::string doc = ConvertedDocument(NumberedLines(150));
        doc.insert(doc.size() - 12, std::string(filler ? 2 << 20 : 8 << 20, filler) + "\r\n");
        std::string shortTail = doc;
        shortTail.insert(doc.size() - 12, ConvertedDocument(NumberedLines(100)));
        doc.insert(doc.size() - 12, ConvertedDocument(NumberedLines(800)));
        PrepareViewer(WriteSelfListingFile(doc));
        End();
        RunViewer();
        EXPECT_TRUE(Viewer.EndPending);
        PrepareViewer(WriteSelfListingFile(doc));
        End();
        Repeat(45, PgUp);
        RunViewer();
        EXPECT_FALSE(Viewer.EndPending);
        EXPECT_EQ(TrimmedCodes(2), std::string(80, filler ? 'x' : '@'));
        std::vector<Step> steps = {{A::End, ""}};
        for (int i = 0; i < 45; ++i) steps.push_back({A::PageUp, ""});
        steps.insert(steps.end(), {{A::Up, ""}, {A::PageDown, ""}, {A::End, ""}, {A::PageUp, ""}});
        EXPECT_EQ(CheckRun(doc, steps), "");
        PrepareViewer(WriteSelfListingFile(shortTail));
        End();
        RunViewer();
        EXPECT_FALSE(Viewer.EndPending);
        EXPECT_TRUE(Viewer.FrontIsLast);
        EXPECT_EQ(CheckRun(shortTail, {{A::End, ""}, {A::PageUp, ""}, {A::Search, "zeile 99"}}), "");
    }
}

// A sparse document: text, a hole of 8 MiB begun in the middle of a line
// (the test file holds aligned zero pages as holes; the Viewer counts the
// blocks in it without reading them), text with the words looked for.
// Searches behind the hole, moves back into it and out again, End and F8
// from the end: the same rows, marks and blocks as the reference.
TEST(End, HoleOfASparseFileMatchesTheReference) {
    std::string doc = ConvertedDocument(NumberedLines(150));
    doc.insert(doc.size() - 12,
               "Anfang der L\x81"
               "cke" +
                   std::string(8 << 20, '\0') + "\r\nSchluss\r\n");
    for (const std::vector<Step>& steps : std::vector<std::vector<Step>>{
             {{A::Search, "schluss"}, {A::PageUp, ""}, {A::PageUp, ""}, {A::Up, ""}, {A::SearchAgain, ""}},
             {{A::End, ""}, {A::SearchAgain, ""}, {A::PageUp, ""}, {A::Search, "@@@"}, {A::End, ""}, {A::PageUp, ""}},
             {{A::End, ""}, {A::PageUp, ""}, {A::PageUp, ""}, {A::Search, "ende"}, {A::Up, ""}, {A::Home, ""}}})
        EXPECT_EQ(CheckRun(doc, steps), "");
}

// Random documents of up to a few hundred KB, with long lines, tabs, runs
// of zero bytes that the test file holds as holes, and a word near the end;
// random keys that go to the end and around it: up past the buffer and to
// the document's start, down again, End again, searches that mark rows near
// the end, F8 from the end, a change of height. Compared with the reference
// after a third, two thirds and all of the keys.
TEST(End, RandomWalksAroundTheEndMatchTheReference) {
    std::mt19937 rng(20270102);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    for (int round = 0; round < 60; ++round) {
        std::string doc;
        size_t size = 20000 + (size_t)pick(300000);
        while (doc.size() < size) {
            int k = pick(100);
            if (k < 3)
                doc += std::string(1 + (size_t)pick(20000), k ? 'x' : '\0');  // a long line, or zeros
            else if (k < 8)
                doc += std::string((size_t)pick(5), '\t') + "tab\tbed\t";
            else if (k < 10)
                doc += std::string(80, 'z');
            else
                doc += "Zeile " + std::to_string(doc.size());
            doc += pick(20) ? "\r\n" : pick(2) ? "\r" : "";
        }
        doc += "Wort am Ende\r\n\r\n--Ende--\r\n";
        std::vector<Step> steps;
        for (int i = 0, n = 6 + pick(30); i < n; ++i) {
            int a = pick(100);
            if (a < 15)
                steps.push_back({A::End, ""});
            else if (a < 30)
                for (int j = pick(30); j >= 0; --j) steps.push_back({A::Up, ""});
            else if (a < 55)
                for (int j = pick(12); j >= 0; --j) steps.push_back({A::PageUp, ""});
            else if (a < 65)
                for (int j = pick(30); j >= 0; --j) steps.push_back({A::Down, ""});
            else if (a < 80)
                for (int j = pick(12); j >= 0; --j) steps.push_back({A::PageDown, ""});
            else if (a < 85)
                steps.push_back({A::Search, pick(2) ? "wort am" : "ende"});
            else if (a < 93)
                steps.push_back({A::SearchAgain, ""});
            else if (a < 96)
                steps.push_back({A::Home, ""});
            else
                steps.push_back({A::Resize, "", 20 + pick(90)});
        }
        for (size_t n : {steps.size() / 3, 2 * steps.size() / 3, steps.size()})
            ASSERT_EQ(CheckRun(doc, {steps.begin(), steps.begin() + (long)n}), "")
                << "round " << round << ", " << doc.size() << " bytes, after " << n << " keys";
    }
}

}  // namespace
