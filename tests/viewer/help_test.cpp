// The help window on F1.
#include <gtest/gtest.h>

#include "viewer/navigation.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

// Returns count characters of a screen row starting at the 1-based column, as UTF-8, so that the
// window's line-drawing characters and umlauts each count as one screen cell. Characters past the
// row's end are left out, which makes the result shorter.
std::string Text(int row, int column, int count) {
    std::string s = memory::RowText(row);
    // RowText is UTF-8; walk it by characters.
    std::string out;
    int c = 0;
    for (size_t i = 0; i < s.size();) {
        // The lead byte gives the length of the sequence: "P" takes 1 byte, "ü" (C3 BC) 2, "╔" (E2
        // 95 94) 3. c counts the characters passed, so column 11 with count 1 takes the character
        // at c = 10.
        size_t n = (s[i] & 0x80) == 0 ? 1 : (s[i] & 0xE0) == 0xC0 ? 2 : 3;
        if (c >= column - 1 && c < column - 1 + count) out += s.substr(i, n);
        i += n;
        ++c;
    }
    return out;
}

// The frame stands in columns 11 and 69 and rows 4 and 18, which leaves columns 12 to 68, 57
// cells, for the text between.
TEST(Help, WindowWithTitleHeadingAndTheSevenLines) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
    F1();
    auto end = RunViewer();
    ASSERT_TRUE(end.inputExhausted);
    EXPECT_EQ(Text(4, 11, 1), "╔");
    EXPECT_EQ(Text(4, 69, 1), "╗");
    EXPECT_EQ(Text(18, 11, 1), "╚");
    EXPECT_EQ(Text(4, 37, 9), " Pagivor ");
    // AttributeAt takes the column first and then the row, the other way round from Text.
    EXPECT_EQ(memory::AttributeAt(37, 4), 0x70);
    EXPECT_EQ(Text(6, 25, 32), "----- Kleine Hilfestellung -----");
    EXPECT_EQ(memory::AttributeAt(25, 6), 0x1F);
    EXPECT_EQ(Text(18, 29, 24), "Bitte eine Taste drücken");
    EXPECT_EQ(memory::AttributeAt(29, 18), 0x1F);
    const char* lines[] = {
        "   Cursortasten, Maus :    Zeilenweise blättern",
        "   PgDn, PgUp         :    Seitenweise blättern",
        "   Home, End          :    Anfang, Ende",
        "   ESC, re. Maustaste :    Verlassen",
        "   F1                 :    Hilfestellung",
        "   F7                 :    Suchen",
        "   F8                 :    Suche wiederholen",
    };
    for (int i = 0; i < 7; ++i) {
        std::string text = lines[i];
        // Only the beginning is compared, because the row is read over the window's full inner
        // width and goes on after the text.
        EXPECT_EQ(Text(8 + i, 12, 57).substr(0, text.size()), text) << i;
        EXPECT_EQ(memory::AttributeAt(15, 8 + i), 0x1E) << i;
    }
    // The seven lines fill rows 8 to 14; the row below them is blank over the whole inner width.
    EXPECT_EQ(Text(15, 12, 57), std::string(57, ' '));
    // The four clicks of the window opening.
    ASSERT_EQ(memory::Tones().size(), 4u);
    EXPECT_EQ(memory::Tones()[0].hz, 14080u);
}

TEST(Help, AnyKeyOrGestureClosesItAndThePageComesBack) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
    auto first = RunViewer();
    ASSERT_TRUE(first.inputExhausted);
    std::vector<std::string> page = PageCodes();
    std::vector<uint8_t> attributes = memory::RowAttributes(10);

    struct Case {
        const char* name;
        void (*close)();
    } cases[] = {
        {"ESC", [] { memory::Escape(); }},
        {"Enter", [] { memory::Enter(); }},
        {"F1", [] { F1(); }},
        {"mouse motion", [] { memory::MouseMotion(0, 8); }},
        {"mouse button", [] { memory::MouseButtons(1); memory::After(5); memory::MouseButtons(0); }},
    };
    for (const Case& c : cases) {
        PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
        memory::SetMousePresent(true);
        F1();
        memory::After(10);
        c.close();
        auto end = RunViewer();
        EXPECT_TRUE(end.inputExhausted) << c.name;  // the Viewer goes on
        EXPECT_EQ(PageCodes(), page) << c.name;
        EXPECT_EQ(memory::RowAttributes(10), attributes) << c.name;
        EXPECT_EQ(Viewer.TopRow, 0) << c.name;
        EXPECT_EQ(TrimmedCodes(1).substr(0, 8), "Brevikon") << c.name;
    }
}

// Row 1 is left out of the comparison, so screen row r is kept at once[r - 2]. The second run
// closes the first window with an ordinary key before it opens the next.
TEST(Help, SecondWindowLooksLikeTheFirst) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
    F1();
    RunViewer();
    std::vector<std::string> once;
    for (int row = 2; row <= 25; ++row) once.push_back(memory::RowCodes(row));
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
    F1();
    memory::After(100);
    memory::Key('x');
    memory::After(100);
    F1();
    RunViewer();
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(memory::RowCodes(row), once[row - 2]) << row;
}

}  // namespace
