// The file selector on real temporary directories, driven through the
// memory backend.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "tests/dialogs/dialog_test_support.h"
#include "dialogs/edit_keys.h"
#include "dialogs/edit_line.h"
#include "dialogs/file_selector.h"
#include "platform/files/dos_directories.h"
#include "tests/support/temp_dir.h"
#include "toolkit/console.h"

using namespace dialog_test;
namespace fs = std::filesystem;

namespace {

// Scan codes for memory::Extended; keys that type a character go through memory::Key or
// memory::Text instead.
constexpr uint8_t Up = 72, Down = 80, PgUp = 73, PgDn = 81, CtrlF10 = 103;

// Screen places of the list: frame at column 30, row 7, twelve list rows.
constexpr int FirstListRow = 8;
// The columns follow the line that Line() builds: 32 + 12 name cells + 3 blanks = 47, and 47 + 12
// date cells + 1 blank = 60. The 9 size cells end at column 68, inside the right frame at 70.
constexpr int NameColumn = 32;
constexpr int DateColumn = 47;
constexpr int SizeColumn = 60;

// Carries the inputs into SelectProgram and the results out of it, because the program function
// handed to memory::Run has main's parameters and no place for them.
struct SelectRun {
    std::string mask;
    uint8_t lastKeyBefore;
    std::string result;
    uint8_t lastKey;
    // Read after SelectFile has returned, so it tells whether a walk through other directories
    // ended back at the start.
    std::string directoryAfter;
};
SelectRun run;

int SelectProgram(int, char**) {
    StartProgram();
    CurrentAttribute = 0x07;
    // Set right before the call because the selector looks at LastKey on opening: with 27 in it,
    // it closes without reading a key.
    LastKey = run.lastKeyBefore;
    // The corner at column 30, row 7 and twelve rows put the list on rows 8 to 19 and the bottom
    // frame on row 20; the screen constants above depend on these numbers.
    String result = SelectFile(Counted(run.mask), 30, 7, 12);
    run.result = Bytes(result);
    run.lastKey = LastKey;
    run.directoryAfter = Bytes(CurrentDirectory());
    return 0;
}

// Runs the selector once on the keys and mouse events queued beforehand. If inputExhausted is set
// in the returned value, the selector was still open and waiting when the script ran out; such
// tests judge the screen or the sounds, not run.result.
memory::ProgramEnd Select(const std::string& mask = "*.*", uint8_t lastKeyBefore = 0) {
    // Replacing the whole record keeps the result of an earlier call in the same test from passing
    // for a new one.
    run = SelectRun{mask, lastKeyBefore, "", 0, ""};
    return memory::Run(SelectProgram);
}

// Queues the presses; nothing moves until Select runs.
void Steer(uint8_t scan, int times = 1) {
    for (int i = 0; i < times; ++i) memory::Extended(scan);
}

// A fresh temporary directory as the current directory for each test.
class FileSelector : public ::testing::Test {
  protected:
    void SetUp() override {
        memory::Reset();
        before = fs::current_path();
        scratch = std::make_unique<TemporaryDirectory>("selector");
        // The system reports the current directory with symbolic links resolved, so dir is
        // resolved too; otherwise the paths from Path() could differ from the selector's answers.
        dir = fs::canonical(scratch->Path());
        fs::current_path(dir);
    }
    void TearDown() override {
        // Moves out of the scratch directory before giving it up, so that the process does not
        // stand in a directory that is going away.
        fs::current_path(before);
        scratch.reset();
    }

    // Creates a file of size bytes; year 0 leaves its time at the moment of creation. A name may
    // contain "/", but the directory must have been made first, since the stream does not create
    // it.
    void File(const std::string& name, size_t size = 0, int year = 0, int month = 1, int day = 1) {
        std::ofstream(dir / name) << std::string(size, 'x');
        if (year) {
            struct tm t = {};
            // struct tm counts years from 1900 and months from 0: 5 March 1991 becomes year 91,
            // month 2, day 5. Noon, with -1 letting mktime find out about summer time, keeps the
            // date clear of a shift at midnight.
            t.tm_year = year - 1900;
            t.tm_mon = month - 1;
            t.tm_mday = day;
            t.tm_hour = 12;
            t.tm_isdst = -1;
            struct utimbuf times = {mktime(&t), mktime(&t)};
            utime((dir / name).c_str(), &times);
        }
    }
    void Directory(const std::string& name) { fs::create_directories(dir / name); }

    std::string Path(const std::string& name = "") const { return name.empty() ? dir.string() : (dir / name).string(); }

    std::unique_ptr<TemporaryDirectory> scratch;
    fs::path before, dir;
};

// A list line as it should read: name column, date text, size column.
std::string Line(const std::string& name, const std::string& date, const std::string& size = "") {
    // The cells add up to 12 + 3 + 12 + 1 + 9 = 37, the width ListLine reads. Name and size are
    // measured in bytes and must be ASCII of at most 12 and 9 characters, or the unsigned
    // subtraction wraps. The date is not measured, so "Mär" may stand in it.
    return name + std::string(12 - name.size(), ' ') + "   " + date + " " +
           std::string(9 - size.size(), ' ') + size;
}

// Callers start at 10 or 1000 so that all numbers have the same number of digits and the order by
// name is the order by number.
std::string Numbered(const char* prefix, int n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

// List rows count from 1, so list row 1 is screen row 8.
std::string ListName(int listRow) { return Cells(FirstListRow + listRow - 1, NameColumn, 12); }
std::string ListLine(int listRow) { return Cells(FirstListRow + listRow - 1, NameColumn, 37); }
// Looks at the first name cell alone. AttributeAt takes the column before the row, while Cells
// takes the row first.
bool Marked(int listRow) { return memory::AttributeAt(NameColumn, FirstListRow + listRow - 1) == 0x70; }

TEST_F(FileSelector, FrameAndListColours) {
    File("a.txt", 5);
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    // The 41 cells run from column 30 to 70; the drive character is the 21st of them, hence column
    // 50 in the colour check below.
    EXPECT_EQ(Cells(7, 30, 41), "┌──────────────────(/)──────────────────┐");
    EXPECT_EQ(Cells(8, 30, 1), "│");
    EXPECT_EQ(Cells(8, 70, 1), "│");
    EXPECT_EQ(Cells(20, 30, 41), "└──────[V]──Ver.wechseln──────[ESC]─────┘");
    EXPECT_EQ(Cells(19, 30, 41), std::string("│").append(39, ' ').append("│"));
    EXPECT_EQ(memory::AttributeAt(30, 7), 0x1B);  // light cyan on blue
    EXPECT_EQ(memory::AttributeAt(50, 7), 0x1C);  // the drive in light red
    EXPECT_EQ(memory::AttributeAt(DateColumn, 8), 0x1E);  // list text yellow on blue
    EXPECT_TRUE(Marked(1));
    // Column 44 is the first cell behind the name: the mark covers the 12 name cells and leaves
    // the rest of the line in the list colour.
    EXPECT_EQ(memory::AttributeAt(NameColumn + 12, 8), 0x1E);
}

TEST_F(FileSelector, EmptyDirectoryShowsZeroFilesAndGivesTheDirectory) {
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(ListLine(1), std::string(15, ' ') + "0 Files" + std::string(15, ' '));
    EXPECT_FALSE(Marked(1));  // the empty name shows no mark
    EXPECT_EQ(ListLine(2), std::string(37, ' '));

    memory::Reset();
    memory::Enter();
    Select();
    // With no entry to choose, the answer is the directory and a slash with no name behind it.
    EXPECT_EQ(run.result, Path() + "/");
    EXPECT_EQ(run.lastKey, 0);
}

TEST_F(FileSelector, InTheRootTheAnswerIsTheRootAlone) {
    fs::current_path("/");
    memory::Enter();
    // The mask matches nothing, so the answer is the directory part alone; the root already ends
    // in a slash and must not get a second one.
    Select("*.NO-SUCH-EXTENSION");
    EXPECT_EQ(run.result, "/");
    EXPECT_EQ(run.directoryAfter, "/");
}

TEST_F(FileSelector, EscapeClosesWithAnEmptyAnswer) {
    File("a.txt");
    // 2000 cells are 80 columns by 25 rows; 0x1741 is attribute 0x17 in the high byte and 'A' in
    // the low one. Rows full of 'A' afterwards prove that the selector put back what it covered.
    std::vector<uint16_t> cells(2000, 0x1741);
    memory::SetStartScreen(cells, 5, 5);
    memory::Escape();
    auto end = Select();
    ASSERT_FALSE(end.inputExhausted);
    EXPECT_EQ(run.result, "");
    EXPECT_EQ(run.lastKey, 27);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(memory::RowText(row), std::string(80, 'A')) << row;
}

TEST_F(FileSelector, OpenedAfterEscapeClosesAtOnce) {
    File("a.txt");
    auto end = Select("*.*", 27);
    ASSERT_FALSE(end.inputExhausted);  // no key was read
    EXPECT_EQ(run.result, "");
    EXPECT_EQ(run.lastKey, 27);
}

TEST_F(FileSelector, NameFormatsDateAndSize) {
    File("README", 0, 1991, 3, 5);
    File("A.B", 1234, 2024, 12, 24);
    File("AB.TXT", 1234567, 2000, 10, 1);
    File(".hidden", 7, 2000, 1, 31);
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    // In order of the names; the dot stands at position 9.
    EXPECT_EQ(ListLine(1), Line(".hidden", "31. Jan 2000", "7"));
    // The part before the dot is filled up to 8 cells. The leading dot of ".hidden" does not count
    // as such a separator, and "README" is listed under "*.*" although it has no dot.
    EXPECT_EQ(ListLine(2), Line("A       .B", "24. Dez 2024", "1.234"));
    EXPECT_EQ(ListLine(3), Line("AB      .TXT", " 1. Okt 2000", "1.234.567"));
    EXPECT_EQ(ListLine(4), Line("README", " 5. Mär 1991"));  // no size for 0 on a page
}

TEST_F(FileSelector, GermanMonthNames) {
    const char* months[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    // M11 to M22 keep the months in order by name, and the twelve files just fill the page without
    // scrolling.
    for (int m = 1; m <= 12; ++m) File(Numbered("M", 10 + m), 1, 2023, m, 15);
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(Cells(FirstListRow + m - 1, DateColumn, 12), std::string("15. ") + months[m - 1] + " 2023") << m;
}

TEST_F(FileSelector, NamesThatDoNotFitAreCutWithAMark) {
    File("Jahresbericht 2024.txt");
    File("notes.markdown");
    File("Kurz mit Blank.c");
    File("ohne-punkt-aber-lang");
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    // Base and extension are cut separately within 12 cells: 7 letters, the mark and ".txt"; or 8
    // cells, the dot, 2 letters and the mark. A name without a dot keeps 11 characters before the
    // mark.
    EXPECT_EQ(ListName(1), "Jahresb».txt");
    EXPECT_EQ(ListName(2), "Kurz mi».c  ");
    EXPECT_EQ(ListName(3), "notes   .ma»");
    EXPECT_EQ(ListName(4), "ohne-punkt-»");
}

TEST_F(FileSelector, LongNamesAndBlanksAreChosenWhole) {
    std::string longName = "Ein sehr langer Dateiname mit Leerzeichen und mehr.txt";
    File("a.txt");
    File(longName);
    File("my file.txt");
    // One step down reaches the long name because the order ignores case: "a.txt", "Ein sehr ...",
    // "my file.txt".
    memory::Extended(Down);
    memory::Enter();
    Select();
    EXPECT_EQ(run.result, Path(longName));

    memory::Reset();
    Steer(Down, 2);
    memory::Enter();
    Select();
    EXPECT_EQ(run.result, Path("my file.txt"));
}

TEST_F(FileSelector, WalksIntoASubdirectoryAndBack) {
    Directory("Unter Verzeichnis mit langem Namen");
    Directory("andere");
    File("Unter Verzeichnis mit langem Namen/innen.txt", 3);
    File("oben.txt");

    // V, then the directory list: "\" for ".", the mark on "..".
    memory::Key('v');
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    // 12 name cells, 3 blanks and the 9 letters make 24; the cut at 25 keeps one blank, and 12
    // more fill the 37 cells, so a directory shows neither date nor size.
    EXPECT_EQ(ListLine(1), Line("\\", "Dircetory", "").substr(0, 25) + std::string(12, ' '));
    EXPECT_EQ(ListName(2), "..          ");
    EXPECT_EQ(ListName(3), "andere      ");
    EXPECT_EQ(ListName(4), "Unter Verze»");
    EXPECT_TRUE(Marked(2));
    EXPECT_FALSE(Marked(1));

    // Into the long-named directory, out of the directory mode, choose the file.
    memory::Reset();
    memory::Key('V');
    // From the mark on "..", two steps pass "andere" and reach the long name.
    Steer(Down, 2);
    memory::Enter();  // changes into it and lists it
    memory::Escape();  // leaves the directory mode: the files of the new directory
    memory::Enter();
    Select();
    EXPECT_EQ(run.result, Path("Unter Verzeichnis mit langem Namen/innen.txt"));
    EXPECT_EQ(run.lastKey, 0);
    EXPECT_EQ(run.directoryAfter, Path());  // the start directory again

    // In and back out through "..", then the file of the start directory.
    memory::Reset();
    memory::Key('V');
    Steer(Down, 2);
    memory::Key('v');  // V changes into the marked directory too
    memory::Enter();   // ".." is marked: back up
    memory::Escape();
    memory::Enter();
    Select();
    EXPECT_EQ(run.result, Path("oben.txt"));
}

TEST_F(FileSelector, DirectoryNameWithATrailingBlankIsKept) {
    // Both names exist on purpose: if the blank were lost, the selector would enter the empty
    // "ende" and answer with no file name.
    Directory("ende ");
    Directory("ende");
    File("ende /drin.txt");
    memory::Key('v');
    Steer(Down, 2);  // "..", "ende", "ende "
    memory::Enter();
    memory::Escape();
    memory::Enter();
    Select();
    EXPECT_EQ(run.result, Path("ende /drin.txt"));
}

TEST_F(FileSelector, EscapeInTheDirectoryModeDoesNotClose) {
    File("a.txt");
    Directory("sub");
    memory::Key('v');
    memory::Escape();
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);  // still open, showing the files again
    EXPECT_EQ(ListName(1), "a       .txt");
    EXPECT_TRUE(Marked(1));
}

TEST_F(FileSelector, BackslashEntryGoesToTheRoot) {
    Directory("sub");
    memory::Key('v');
    memory::Extended(Up);  // from ".." to "\"
    memory::Enter();
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    // The root has no "." or "..": its directories come first.
    EXPECT_NE(ListName(1), "\\           ");
    std::string page;
    for (int row = 1; row <= 12; ++row) page += ListName(row) + "|";
    // The contents of the root differ between machines, so the test searches the page instead of a
    // fixed row. The padding and the "|" make it match the whole name "etc", not a longer one
    // beginning with it.
    EXPECT_NE(page.find("etc         |"), std::string::npos) << page;
    // The run ended with the selector still open, so the start directory has not been put back and
    // the test returns there itself.
    EXPECT_EQ(Bytes(CurrentDirectory()), "/");
    fs::current_path(dir);
}

TEST_F(FileSelector, CtrlF10InTheDirectoryModeChangesIntoTheMarkedDirectory) {
    Directory("sub");
    File("sub/x.txt");
    memory::Key('v');
    memory::Extended(Down);
    memory::Extended(CtrlF10);
    memory::Escape();
    memory::Enter();
    Select();
    EXPECT_EQ(run.result, Path("sub/x.txt"));
}

TEST_F(FileSelector, CtrlF10InTheFileListReadsAgainWithTheMarkOnTheFirstEntry) {
    File("a.txt");
    File("b.txt");
    memory::Extended(Down);
    // Without the jump back to the first entry, Enter would choose b.txt.
    memory::Extended(CtrlF10);
    memory::Enter();
    Select();
    EXPECT_EQ(run.result, Path("a.txt"));
}

TEST_F(FileSelector, OverflowNoticeOnlyPast240Files) {
    for (int i = 0; i < 240; ++i) File(Numbered("F", 1000 + i));
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(memory::RowText(7).find("Überlauf"), std::string::npos);
    EXPECT_EQ(memory::Bells(), 0u);

    // The 241st file, and the last by name; that F1239 is still reachable below shows that the
    // first 240 by name are kept.
    File("F1240");
    memory::Reset();
    // 239 steps reach the last entry; the extra ones show that the mark stops there. With Enter
    // this makes 246 keys.
    Steer(Down, 245);  // (the keyboard buffer holds 255 keys)
    memory::Enter();
    Select();
    EXPECT_EQ(run.result, Path("F1239"));  // the first 240 stay, the last of them reachable

    memory::Reset();
    waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(Cells(7, 51, 9), "Überlauf!");  // right behind the drive letter
    EXPECT_EQ(memory::Bells(), 1u);
}

TEST_F(FileSelector, ScrollsByOneLineAtThePageEdges) {
    // F10 to F24 hold 100 bytes, F25 to F29 are empty, so that both kinds of line scroll in below.
    for (int i = 0; i < 20; ++i) File(Numbered("F", 10 + i), i < 15 ? 100 : 0);
    Steer(Down, 11);
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(ListName(12), "F21         ");
    EXPECT_TRUE(Marked(12));
    EXPECT_EQ(ListName(1), "F10         ");

    memory::Reset();
    // Eleven steps bring the mark to the bottom row, the other five scroll: the page then runs
    // from F15 to F26.
    Steer(Down, 16);  // five lines scroll in; the last two are empty files
    waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(ListName(1), "F15         ");
    EXPECT_EQ(ListName(12), "F26         ");
    EXPECT_TRUE(Marked(12));
    EXPECT_EQ(Cells(FirstListRow + 10, SizeColumn, 9), "        0");  // a line that scrolled in shows 0
    EXPECT_EQ(Cells(FirstListRow + 4, SizeColumn, 9), "      100");
    EXPECT_EQ(Cells(FirstListRow, 30, 1), "│");  // the frame did not move

    memory::Reset();
    Steer(Down, 16);
    // Eleven steps up lead to F15 in the top row, the twelfth scrolls F14 in and pushes F26 out at
    // the bottom.
    Steer(Up, 12);  // back to the top row, then one line scrolls down
    memory::Enter();
    Select();
    EXPECT_EQ(run.result, Path("F14"));

    memory::Reset();
    Steer(Down, 16);
    Steer(Up, 12);
    waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    EXPECT_EQ(ListName(1), "F14         ");
    EXPECT_EQ(ListName(2), "F15         ");
    EXPECT_EQ(ListName(12), "F25         ");
    EXPECT_TRUE(Marked(1));
}

TEST_F(FileSelector, PageKeys) {
    for (int i = 0; i < 20; ++i) File(Numbered("F", 10 + i));
    struct Case {
        const char* what;
        // A function, because the keys have to be queued after the memory::Reset of each round.
        std::function<void()> keys;
        const char* chosen;
    };
    // Fifteen steps down scroll by 15 - 11 = 4, so the page shows F14 to F25. The page keys move
    // the mark within the visible page and do not scroll.
    const Case cases[] = {
        {"PgDn to the bottom line of the page", [] { memory::Extended(PgDn); }, "F21"},
        {"PgDn twice stays on the page's last line", [] { Steer(PgDn, 2); }, "F21"},
        {"PgUp to the top line of the page", [] { Steer(Down, 15); memory::Extended(PgUp); }, "F14"},
        {"PgDn from the middle of a scrolled page", [] { Steer(Down, 15); Steer(Up, 3); Steer(PgDn); }, "F25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memory::Reset();
        c.keys();
        memory::Enter();
        Select();
        EXPECT_EQ(run.result, Path(c.chosen));
    }
}

TEST_F(FileSelector, PgDnInAShortListMarksTheLastEntry) {
    File("a");
    File("b");
    File("c");
    memory::Extended(PgDn);
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    // The mark stops on the third and last entry, not on the empty bottom row of the page.
    EXPECT_TRUE(Marked(3));
    EXPECT_FALSE(Marked(1));

    memory::Reset();
    memory::Extended(PgDn);
    memory::Enter();
    Select();
    EXPECT_EQ(run.result, Path("c"));
}

TEST_F(FileSelector, EveryKeyClicks) {
    File("a");
    File("b");
    memory::Extended(Down);
    memory::Key('x');
    memory::Enter();
    Select();
    int clicks = 0;
    // Counts the 3000 Hz clicks. The 'x' clicks as well although it does nothing: three keys,
    // three clicks, and the mark stays on "b".
    for (const auto& t : memory::Tones()) clicks += t.hz == 3000;
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(run.result, Path("b"));
}

TEST_F(FileSelector, MouseMovesTheMarkAndChooses) {
    File("a");
    File("b");
    File("c");
    memory::SetMousePresent(true);
    // 8 units of motion move the mark by one line: down to "b", down to "c", and back up to "b".
    // The left button then acts as Enter, and in the second run the right one as Escape.
    memory::MouseMotion(0, 8);
    memory::After(300);
    memory::MouseMotion(0, 8);
    memory::After(300);
    memory::MouseMotion(0, -8);
    memory::After(300);
    memory::MouseButtons(1);
    memory::After(50);
    memory::MouseButtons(0);
    auto end = Select();
    ASSERT_FALSE(end.inputExhausted);
    EXPECT_EQ(run.result, Path("b"));
    EXPECT_EQ(run.lastKey, 0);

    memory::Reset();
    memory::SetMousePresent(true);
    memory::MouseButtons(2);
    memory::After(50);
    memory::MouseButtons(0);
    Select();
    EXPECT_EQ(run.result, "");
    EXPECT_EQ(run.lastKey, 27);
}

TEST_F(FileSelector, SizesPastNinePlacesInLargerUnits) {
    struct Size {
        const char* name;
        uintmax_t bytes;
        const char* shown;
    };
    // The unit grows until the text fits 9 cells, in steps of 1000 and cut, not rounded: 12345678
    // gives 12.345 KB. 123456789012 would need 10 cells as "123.456 MB" and so becomes 123 GB.
    const Size sizes[] = {
        {"a", 9999999, "9.999.999"},
        {"b", 12345678, "12.345 KB"},
        {"c", 3500000000ull, " 3.500 MB"},
        {"d", 123456789012ull, "  123 GB"},
    };
    for (const auto& z : sizes) {
        File(z.name);
        fs::resize_file(dir / z.name, z.bytes);  // sparse
    }
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Cells(FirstListRow + i, SizeColumn, 9), std::string(9 - std::string(sizes[i].shown).size(), ' ') + sizes[i].shown) << i;
}

TEST_F(FileSelector, ChoiceTooLongForAnAnswerIsRefused) {
    std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e');
    Directory(deep);
    fs::current_path(dir / deep);
    // The two slashes bring the path to 256 characters, while a counted string holds 255. With a
    // dir of 20: 20 + 1 + 201 + 1 + 33 = 256. dir must stay shorter than 53 characters for a name
    // to remain.
    std::string name(255 - dir.string().size() - deep.size() - 1, 'f');  // one more than fits
    File(deep + "/" + name);
    memory::Enter();
    auto waiting = Select();
    ASSERT_TRUE(waiting.inputExhausted);  // refused; still open
    bool refused = false;
    // 440 Hz is the sound of the refusal.
    for (const auto& t : memory::Tones()) refused |= t.hz == 440;
    EXPECT_TRUE(refused);
    fs::current_path(dir);
}

// EditLine's F1: the selector replaces the edit; ESC there aborts.
std::string lineAnswer;
uint8_t lineLastKey;

int EditLineProgram(int, char**) {
    StartProgram();
    // The prompt takes 12 cells from column 1, so the field begins at column 13, where the test
    // reads the answer.
    MoveCursor(1, 5);
    WriteText("Quelldatei: "_cp);
    lineAnswer = Bytes(EditLine("OLD.TXT"_cp));
    lineLastKey = LastKey;
    return 0;
}

TEST_F(FileSelector, EditLineF1ChoosesAFile) {
    File("gewaehlt.txt");
    memory::Text("X");
    memory::Extended(59);
    // This Enter chooses in the selector and ends the edit too; both "OLD.TXT" and the typed "X"
    // give way to the path.
    memory::Enter();
    auto end = memory::Run(EditLineProgram);
    ASSERT_FALSE(end.inputExhausted);
    EXPECT_EQ(lineAnswer, Path("gewaehlt.txt"));
    EXPECT_EQ(lineLastKey, 0);
    EXPECT_EQ(Cells(5, 13, (int)lineAnswer.size()), lineAnswer);  // the answer stands in the field's place
}

TEST_F(FileSelector, EditLineF1LeftByEscapeAborts) {
    File("gewaehlt.txt");
    memory::Extended(59);
    // One Escape ends the selector and the edit together, and the old text is not handed back.
    memory::Escape();
    auto end = memory::Run(EditLineProgram);
    ASSERT_FALSE(end.inputExhausted);
    EXPECT_EQ(lineAnswer, "");
    EXPECT_EQ(lineLastKey, 27);
}

}  // namespace
