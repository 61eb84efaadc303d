// The Viewer's start: the parameter notice, the own file that cannot be
// opened, the bars, and the end of the run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/core/video_adapter.h"
#include "tests/support/temp_dir.h"
#include "toolkit/console.h"
#include "viewer/file_layout.h"
#include "viewer/viewer_start.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

// The path names no file, yet the run ends with code 0 rather than the code 1 of a failed open,
// which shows that the parameter is looked at first.
TEST(ViewerStart, AnyParameterWritesOnlyTheNotice) {
    PrepareViewer("/nicht/vorhanden/DOKU.EXE");  // never opened
    auto end = RunViewer({"?"});
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(end.inputExhausted);
    const char* expected[] = {
        "",
        "",
        "╒══════════════════════════════════════╕",
        "│  Datei wurde mit BREVIKON erstellt.  │",
        "│  Bitte ohne Parameter starten        │",
        "╘══════════════════════════════════════╛",
        "",
        "",
    };
    for (int row = 1; row <= 8; ++row) EXPECT_EQ(TrimmedRow(row), expected[row - 1]) << row;
    // TrimmedRow counts rows from 1, the cursor row counts from 0: 7 is the eighth screen row, one
    // blank row below the box.
    EXPECT_EQ(BiosCursorRow(), 7);
    EXPECT_TRUE(memory::Tones().empty());
}

TEST(ViewerStart, OwnFileThatCannotBeOpenedGivesTheMessageAndCodeOne) {
    PrepareViewer("/nicht/vorhanden/DA.EXE");
    auto end = RunViewer();
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(TrimmedRow(1), "#### Fehler!");
    EXPECT_EQ(TrimmedRow(2), "Datei \"/nicht/vorhanden/DA.EXE\" konnte nicht geöffnet werden oder");
    EXPECT_EQ(TrimmedRow(3), "falsche Dosversion. (3.xx oder höher)");
    EXPECT_EQ(BiosCursorRow(), 3);
    // The alarm: a pause of 300 ms, then 1760, 880 and 1760 Hz for 120 ms each.
    const auto& tones = memory::Tones();
    // An assertion that ends the test, because the loop below indexes three tones.
    ASSERT_EQ(tones.size(), 3u);
    unsigned hz[] = {1760, 880, 1760};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tones[i].hz, hz[i]);
        // Starts at 300, 420 and 540 ms: each tone begins as the one before it ends, with no gap.
        EXPECT_EQ(tones[i].startMs, 300u + 120u * i);
        EXPECT_EQ(tones[i].lengthMs, 120u);
    }
}

// The own file is only read: one that may not be written (read-only
// attribute, read-only media) shows its document.
TEST(ViewerStart, ReadOnlyOwnFileShowsTheDocument) {
    std::string path = WriteSelfListingFile(ConvertedDocument(NumberedLines(3)));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    PrepareViewer(path);
    auto end = RunViewer();
    // No key is scripted, so a Viewer that opened its file runs out of input; the failed open
    // would have ended by itself with code 1.
    EXPECT_TRUE(end.inputExhausted);
    EXPECT_EQ(TrimmedRow(2), "Zeile 1");
}

TEST(ViewerStart, StatusBarAndKeyLineInTheHelpLineColour) {
    std::string document = ConvertedDocument(NumberedLines(3));
    std::string path = WriteSelfListingFile(document);
    PrepareViewer(path);
    RunViewer();
    std::string name = path.substr(path.rfind('/') + 1);
    long size = DocumentOffset + (long)document.size();
    // Adding 1000 and dropping the first digit keeps the leading zeros of the last group: 70039
    // gives 70, then 1039 cut to "039", so "70.039". This holds for sizes from 1000 to 999999.
    std::string grouped = std::to_string(size / 1000) + "." + std::to_string(size % 1000 + 1000).substr(1);
    EXPECT_EQ(TrimmedRow(1), "Brevikon │ " + name + " │ " + grouped + " Bytes");
    EXPECT_EQ(memory::RowText(25),
              "  F1 = Hilfe │ HOME = Anfang │ END = Ende │ BILD ↓↑ = Seite ↓↑ │ ESC = Quit.    ");
    // All 80 columns are checked, so the blanks beside the text must carry the bar colour too.
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(memory::AttributeAt(column, 1), TestBarColour) << column;
        EXPECT_EQ(memory::AttributeAt(column, 25), TestBarColour) << column;
    }
}

TEST(ViewerStart, MonochromeBarsAreBlackOnGrey) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(3)), 0x07, 0x1E));
    // Set after PrepareViewer, which resets the machine. The file's bar colour 0x1E must then give
    // way to 0x70.
    memory::SetMonochrome(true);
    RunViewer();
    EXPECT_EQ(memory::AttributeAt(1, 1), 0x70);
    EXPECT_EQ(memory::AttributeAt(80, 25), 0x70);
    EXPECT_EQ(memory::AttributeAt(1, 2), 0x07);
}

TEST(ViewerStart, LongFileNameIsCutToKeepTheBarOnOneRow) {
    std::string path = WriteSelfListingFile(ConvertedDocument(NumberedLines(3)));
    std::string longPath = path.substr(0, path.rfind('/') + 1) + std::string(60, 'N') + ".EXE";
    ASSERT_EQ(rename(path.c_str(), longPath.c_str()), 0);
    PrepareViewer(longPath);
    RunViewer();
    // The name has 64 characters with its extension. The separator right after the 40th N shows
    // that the rest is dropped, extension included.
    EXPECT_EQ(TrimmedRow(1).find("Brevikon │ " + std::string(40, 'N') + " │ "), 0u);
    EXPECT_NE(TrimmedRow(1).find(" Bytes"), std::string::npos);
}

// The bar shows the name from the path's last part, whatever the path's
// length, and every character of it as a glyph.
TEST(ViewerStart, BarShowsTheNameOfADeepPathAndControlCharactersAsGlyphs) {
    TemporaryDirectory top;
    // About 600 characters of directories, more than a counted string holds.
    std::string deep = top.Path();
    // Each level adds 49 characters, 588 in all, and is made on its own because mkdir creates no
    // missing parents.
    for (int i = 0; i < 12; ++i) {
        deep += "/" + std::string(48, (char)('a' + i));
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    std::string path = WriteSelfListingFile(ConvertedDocument(NumberedLines(3)));
    const struct {
        std::string name, shown;
    } cases[] = {
        {"TIEF.EXE", "TIEF.EXE"},
        {"A\rB\nC.EXE", "A♪B◙C.EXE"},
        {"GLOCKE\a.EXE", "GLOCKE•.EXE"},
    };
    // One file serves all cases, renamed from its last path each time. The control characters must
    // appear as their code page 437 glyphs, such as ♪ for 13, instead of acting on the cursor or
    // the bell.
    for (const auto& c : cases) {
        std::string file = deep + "/" + c.name;
        ASSERT_EQ(rename(path.c_str(), file.c_str()), 0) << c.shown;
        path = file;
        PrepareViewer(file);
        RunViewer();
        EXPECT_EQ(TrimmedRow(1).find("Brevikon │ " + c.shown + " │ "), 0u) << TrimmedRow(1);
        EXPECT_NE(TrimmedRow(1).find(" Bytes"), std::string::npos) << TrimmedRow(1);
        EXPECT_EQ(TrimmedRow(2), "Zeile 1");
    }
}

TEST(ViewerStart, EndOfRunPutsBackTheScreenAsItWas) {
    std::vector<uint16_t> cells(2000);
    // The attribute is in the high byte, the character in the low one. Periods of 7 and 26 do not
    // divide the 80 columns, so a screen restored a row or column off would not match.
    for (int i = 0; i < 2000; ++i) cells[i] = (uint16_t)((0x10 + i % 7) << 8 | ('a' + i % 26));
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
    // Column 5, row 7, both from 0. It comes after PrepareViewer, whose reset starts a fresh
    // machine.
    memory::SetStartScreen(cells, 5, 7);
    PgDn();
    memory::Escape();
    auto end = RunViewer();
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(end.inputExhausted);
    EXPECT_TRUE(std::equal(cells.begin(), cells.end(), VideoMemory));
    EXPECT_EQ(BiosCursorColumn(), 5);
    EXPECT_EQ(BiosCursorRow(), 7);
    EXPECT_EQ(BiosCursorFirstLine(), 6);
    EXPECT_EQ(BiosCursorLastLine(), 7);
    // The colour is taken from the cell under the cursor: cell 565 has 565 % 7 = 5, so attribute
    // 0x15.
    EXPECT_EQ(CurrentAttribute, cells[7 * 80 + 5] >> 8);
    ASSERT_EQ(memory::Tones().size(), 1u);
    EXPECT_EQ(memory::Tones()[0].hz, 220u);
}

// Unlike Escape, which ends the run with 0, a break has a code of its own.
TEST(ViewerStart, BreakEndsWithCode255) {
    PrepareViewer(WriteSelfListingFile(ConvertedDocument(NumberedLines(50))));
    memory::Break();
    auto end = RunViewer();
    EXPECT_EQ(end.code, 255);
}

}  // namespace
