// The DOS Viewer under DOSBox: a self-listing file made in the test from the
// embedded DOS image and a document, started in a headless DOSBox with the
// key feeder (tests/support/dosbox_session.h). Every page that the DOS
// Viewer shows when it takes a key, the screen it leaves at its end and its
// exit code are those of the Viewer's logic run through the memory backend
// on the same file with the same keys, from the same start screen: cell for
// cell, characters and attributes, with the cursor. So rows, pages, marks and
// search results are exactly those of the other Viewers, and the screen
// after ESC is the one from before the start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/key_codes.h"
#include "platform/core/video_adapter.h"
#include "tests/support/dosbox_session.h"
#include "tests/support/file_contents.h"
#include "tests/support/memory_backend.h"
#include "tests/support/temp_dir.h"
#include "tests/support/viewer_area.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/file_layout.h"
#include "viewer/viewer_image.h"

namespace {

const ViewerImage* DosImage() {
    for (unsigned i = 0; i < ViewerImageCount; ++i)
        if (std::string(ViewerImages[i]->machine) == "dos") return ViewerImages[i];
    return nullptr;
}

#define REQUIRE_DOSBOX()                                                                          \
    if (!DosImage()) GTEST_SKIP() << "this build carries no DOS Viewer (no g++ with -m16)";      \
    if (std::string missing = DosboxMissing(); !missing.empty()) GTEST_SKIP() << missing

// Keys as the BIOS gives them.
constexpr uint16_t Escape = 0x011B, Enter = 0x1C0D, CtrlC = 0x2E03;
uint16_t Extended(uint8_t scan) { return KeyWord(0, scan); }
uint16_t Character(char c) { return KeyWord((uint8_t)c, 0x10); }  // the scan code of any letter: the Viewer reads the character

// Lines "Zeile 1" to "Zeile n" as the Converter writes them, with a tab, a
// lone CR and a few control bytes in line 7 and an umlaut in line 9.
std::string Document(int lines) {
    std::string document;
    for (int i = 1; i <= lines; ++i) {
        document += "Zeile " + std::to_string(i);
        if (i == 7) document += "\tnach Tab \r mit CR, \x07\x08\x0C und \x1A";
        if (i == 9) document += " f\x81r Gr\x81\xE1" "e";  // für Grüße in code page 437
        document += "\r\n";
    }
    return document + "\r\n--Ende--\r\n";
}

struct DosSession {
    TemporaryDirectory scratch{"dos-viewer"};
    std::string directory = scratch.Path();
    std::string path = directory + "/HANDBUCH.EXE";
    std::string document;

    explicit DosSession(const std::string& text, const std::string& image = "") : document(text) {
        std::string bytes = image.empty() ? std::string((const char*)DosImage()->bytes, DosImage()->size) : image;
        std::ofstream(path, std::ios::binary) << ViewerAreaOf(bytes, 0x1E, 0x30) << document;
    }
};

// The screen of the memory backend, 80 × 25 cells, and its cursor.
struct Screen {
    std::vector<uint16_t> cells;
    uint8_t cursorColumn, cursorRow, cursorFirst, cursorLast;
};
Screen MemoryScreen() {
    Screen s{std::vector<uint16_t>(VideoMemory, VideoMemory + PageCells), BiosCursorColumn(), BiosCursorRow(),
             BiosCursorFirstLine(), BiosCursorLastLine()};
    return s;
}

// The Viewer's logic on the same file, from the DOS session's start screen,
// with the first `count` keys; it ends when it asks for the next one, or with
// the program.
memory::ProgramEnd RunLogic(const DosSession& session, const DosPage& start, const std::vector<uint16_t>& keys,
                            size_t count, bool monochrome, const std::vector<std::string>& args) {
    PrepareViewer(session.path);
    memory::SetMousePresent(true);  // DOSBox has its mouse driver
    memory::SetMonochrome(monochrome);
    memory::SetStartScreen(start.cells, start.cursorColumn, start.cursorRow);
    for (size_t i = 0; i < count; ++i) {
        // One key at a time, as the feeder gives them: a key that waited
        // would be read away with the one before it by the help window.
        memory::At((i + 1) * 10000);
        uint16_t k = keys[i];
        if (k == CtrlC)
            memory::Break();
        else if ((k & 0xFF) == 0)
            memory::Extended((uint8_t)(k >> 8));
        else
            memory::Key((uint8_t)k, (uint8_t)(k >> 8));
    }
    return RunViewer(args);
}

void ExpectSameScreen(const DosPage& dos, const Screen& logic, const std::string& what) {
    SCOPED_TRACE(what);
    for (int row = 1; row <= ScreenRows; ++row)
        for (int column = 1; column <= ScreenColumns; ++column) {
            uint16_t want = logic.cells[(row - 1) * ScreenColumns + column - 1], got = dos.Cell(column, row);
            if (got != want) {
                ADD_FAILURE() << "row " << row << ", column " << column << ": DOS " << std::hex << got << ", logic "
                              << want << "\nDOS row:   " << dos.RowCodes(row);
                return;
            }
        }
    EXPECT_EQ(dos.cursorColumn, logic.cursorColumn);
    EXPECT_EQ(dos.cursorRow, logic.cursorRow);
}

struct Case {
    const char* name;
    int lines;
    std::vector<uint16_t> keys;
    const char* machine = "svga_s3";
    const char* parameters = "";
};

const Case Cases[] = {
    {"PagingHelpAndEnd",
     150,
     {Extended(KeyPgDn), Extended(KeyDown), Extended(KeyEnd), Extended(KeyPgUp), Extended(KeyHome), Extended(KeyF1),
      Enter, Extended(KeyF1), Escape, Escape}},
    {"SearchMarksEveryHitOfThePage",
     150,
     {Extended(KeyF7), Character('z'), Character('e'), Character('i'), Character('l'), Character('e'), Character(' '),
      Character('1'), Character('2'), Enter, Extended(KeyF8), Extended(KeyF7), Character('F'), KeyWord(0x81, 0x1A),
      Character('r'), Enter, Extended(KeyF8), Escape}},
    // 12,000 lines, 150 KB: offsets beyond 64 KiB, the block table, End from
    // the file's end, the search through every block.
    {"LongDocument",
     12000,
     {Extended(KeyEnd), Extended(KeyPgUp), Extended(KeyUp), Extended(KeyHome), Extended(KeyF7), Character('1'),
      Character('1'), Character('9'), Character('9'), Character('8'), Enter, Extended(KeyF8), Escape}},
    {"MonochromeAdapter", 40, {Extended(KeyF1), Enter, Extended(KeyF7), Character('7'), Enter, Escape}, "hercules"},
    // Ctrl-C ends the run with 255, the ^C on the page.
    {"BreakKey", 40, {Extended(KeyPgDn), CtrlC}},
    {"ParameterNotice", 40, {}, "svga_s3", "/?"},
};

// Runs the session's file under DOSBox with the keys and holds every page,
// the end and the exit code to the Viewer logic's.
void ExpectLikeTheLogic(const DosSession& session, const std::vector<uint16_t>& keys, const std::string& machine,
                        const std::string& parameters) {
    std::vector<DosPage> pages = RunInDosbox(session.directory, "HANDBUCH.EXE " + parameters, keys, machine);
    ASSERT_GE(pages.size(), 2u) << "DOSBox saved no pages";
    ASSERT_EQ(pages.front().kind, 'S');
    ASSERT_EQ(pages.back().kind, 'X');
    ASSERT_EQ(pages.size(), keys.size() + 2) << "a page for every key taken";
    bool monochrome = machine == "hercules";
    EXPECT_EQ(pages.front().videoMode, monochrome ? 7 : 3);
    std::vector<std::string> args;
    if (!parameters.empty()) args.push_back(parameters);

    for (size_t i = 0; i < keys.size(); ++i) {
        memory::ProgramEnd end = RunLogic(session, pages.front(), keys, i, monochrome, args);
        ASSERT_TRUE(end.inputExhausted) << "the logic ended before key " << i;
        ExpectSameScreen(pages[i + 1], MemoryScreen(), "before key " + std::to_string(i));
    }
    memory::ProgramEnd end = RunLogic(session, pages.front(), keys, keys.size(), monochrome, args);
    ASSERT_FALSE(end.inputExhausted);
    EXPECT_EQ(pages.back().exitCode, end.code);
    Screen logic = MemoryScreen();
    ExpectSameScreen(pages.back(), logic, "at the end");
    // The shape the Viewer leaves (the line cursor after ESC): the one of the
    // start is DOSBox's, which the memory backend does not take.
    if (end.code == 0 && keys.size()) {
        EXPECT_EQ(pages.back().cursorFirstLine, logic.cursorFirst);
        EXPECT_EQ(pages.back().cursorLastLine, logic.cursorLast);
    }
}

class DosViewer : public ::testing::TestWithParam<Case> {};

TEST_P(DosViewer, ShowsWhatTheViewerLogicShows) {
    REQUIRE_DOSBOX();
    const Case& c = GetParam();
    DosSession session(Document(c.lines));
    ExpectLikeTheLogic(session, c.keys, c.machine, c.parameters);
}

// A document of 40 MB, most of it a hole of zero bytes (shown as @): the
// file's offsets beyond 16 MiB, in the high word of DOS's 32-bit seek. The
// lines behind the hole hold more than the last page, from which End lays
// it out.
TEST(DosViewerLarge, EndOfADocumentBeyondSixteenMegabytes) {
    REQUIRE_DOSBOX();
    DosSession session("");
    std::string head = Document(50), tail = Document(400);
    std::ofstream(session.path, std::ios::binary | std::ios::app) << head;
    off_t at = (off_t)(ViewerAreaSize + head.size()) + 40 * 1000 * 1000;
    ASSERT_EQ(truncate(session.path.c_str(), at), 0);
    std::ofstream(session.path, std::ios::binary | std::ios::app) << tail;
    // End reads the file's end alone; a move up from there would measure
    // every block before it, 40 MB through DOS: most of a minute under DOSBox.
    ExpectLikeTheLogic(session, {Extended(KeyPgDn), Extended(KeyEnd), Extended(KeyHome), Escape}, "svga_s3", "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DosViewer, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ESC puts back the screen from before the start: the DOS prompt's lines, in
// their colours, and the cursor below them.
TEST(DosViewerEnd, PutsBackTheScreenFromBeforeTheStart) {
    REQUIRE_DOSBOX();
    DosSession session(Document(30));
    std::vector<DosPage> pages = RunInDosbox(session.directory, "HANDBUCH.EXE", {Extended(KeyPgDn), Escape});
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages.back().cells, pages.front().cells);
    EXPECT_EQ(pages.back().cursorColumn, pages.front().cursorColumn);
    EXPECT_EQ(pages.back().cursorRow, pages.front().cursorRow);
    EXPECT_EQ(pages.back().exitCode, 0);
}

// With its standard output in a file, the Viewer writes the document as the
// Converter stored it, DOS's own form of text, and shows nothing.
TEST(DosViewerText, RedirectedOutputGetsTheStoredText) {
    REQUIRE_DOSBOX();
    DosSession session(Document(300));
    std::vector<DosPage> pages = RunInDosbox(session.directory, "HANDBUCH.EXE > TEXT.TXT", {});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages.back().exitCode, 0);
    EXPECT_EQ(pages.back().cells, pages.front().cells);
    EXPECT_EQ(ReadFile(session.directory + "/TEXT.TXT"), session.document);
}

// A file cut short or with a changed byte in the image: one line,
// "Datei beschädigt", and exit code 1, before anything runs.
TEST(DosViewerImage, DamagedFileSaysSoAndEndsWithOne) {
    REQUIRE_DOSBOX();
    std::string image((const char*)DosImage()->bytes, DosImage()->size);
    std::string changed = image;
    changed[changed.size() / 2] ^= 0x10;
    struct {
        const char* what;
        std::string image;
        size_t keep;  // bytes of the file that remain
    } cases[] = {{"a changed byte", changed, 0}, {"cut short", image, image.size() - 700}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        DosSession session(Document(20), c.image);
        if (c.keep) truncate(session.path.c_str(), (off_t)c.keep);
        std::vector<DosPage> pages = RunInDosbox(session.directory, "HANDBUCH.EXE", {Escape});
        ASSERT_EQ(pages.size(), 2u);
        const DosPage& end = pages.back();
        EXPECT_EQ(end.exitCode, 1);
        // The message on the row above the cursor (rows 1-based, the cursor's 0-based).
        EXPECT_EQ(end.RowCodes(end.cursorRow).substr(0, 18), "Datei besch\x84" "digt  ");
    }
}

}  // namespace
