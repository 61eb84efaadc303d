// The real Viewer under tmux: a self-listing file made in the test from an
// embedded ViewerImage and a document, started as a program. Every case runs
// for each machine's image: natively for the host's, under qemu-user for the
// other Linux machine's, under wine for Windows; where one cannot run there,
// the machine's limits (tests/support/viewer_machines) say why.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/dos_names.h"
#include "tests/support/ansi_colour.h"
#include "tests/support/empty_proc.h"
#include "tests/support/file_contents.h"
#include "tests/support/gnu_screen.h"
#include "tests/support/pty_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_machines.h"
#include "tests/support/viewer_area.h"
#include "viewer/text_output.h"
#include "viewer/viewer_image.h"

namespace {

constexpr uint8_t TextColour = 0x1E;  // yellow on blue
constexpr uint8_t BarColour = 0x30;   // black on cyan

struct SelfListingFile {
    TemporaryDirectory scratch{"viewer-e2e"};
    std::string directory = scratch.Path(), path;
    long size = 0;

    SelfListingFile(const ViewerImage& image, int lines, const std::string& extra = "")
        : SelfListingFile(image, NumberedDocument(lines, extra)) {}

    // The document's bytes as they stand.
    SelfListingFile(const ViewerImage& image, const std::string& document) {
        chmod(directory.c_str(), 0755);
        path = directory + "/BRIEF.EXE";
        std::string area = ViewerAreaOf(std::string((const char*)image.bytes, image.size), TextColour, BarColour);
        std::ofstream(path, std::ios::binary) << area << document;
        size = (long)(area.size() + document.size());
        chmod(path.c_str(), 0755);
    }

    // "Zeile 1" to "Zeile n" as the Converter writes them; line 7 gets the extra text.
    static std::string NumberedDocument(int lines, const std::string& extra) {
        std::string document;
        for (int i = 1; i <= lines; ++i) document += "Zeile " + std::to_string(i) + (i == 7 ? extra : "") + "\r\n";
        return document + "\r\n--Ende--\r\n";
    }
};

class ViewerEndToEnd : public ::testing::TestWithParam<const char*> {
  protected:
    // The command that starts the file on this machine.
    std::string Start(const SelfListingFile& file) const { return machine.run + ShellQuote(file.path); }
    // The same as a program's arguments: through the shell.
    std::vector<std::string> StartWords(const SelfListingFile& file) const {
        return {"/bin/sh", "-c", "exec " + Start(file)};
    }

    ViewerMachine machine = ViewerMachineFor(GetParam());
};

// After the Viewer in a pane: its end code, and the pane kept open, so that
// the screen it leaves can be read.
const std::string ThenEndCode = "; echo ENDE $?; sleep 60";

// The Viewer on a terminal: tests that skip without tmux or without a way to
// run the machine's files, each with a file of numbered lines started in a
// pane of its own.
class ViewerInTmux : public ViewerEndToEnd {
  protected:
    void SetUp() override {
        REQUIRE_TMUX();
        REQUIRE_VIEWER_MACHINE(machine);
    }

    // "Zeile 1" to "Zeile n"; line 7 gets the extra text.
    void MakeFile(int lines, const std::string& extra = "") { file.emplace(*machine.image, lines, extra); }
    std::string Start() const { return ViewerEndToEnd::Start(*file); }
    // Runs the shell line in a pane of this size; gives whether the first
    // page came, its last document row on the terminal's last row but one.
    bool Show(const std::string& shellLine, int columns = 80, int rows = 25) {
        tmux.emplace(shellLine, columns, rows);
        return tmux->WaitFor("Zeile " + std::to_string(rows - 2));
    }
    // The Viewer started on a file of this many lines.
    bool ShowDocument(int lines, int columns = 80, int rows = 25) {
        MakeFile(lines);
        return Show(Start(), columns, rows);
    }
    // A row of the screen, 1-based, without trailing blanks.
    std::string Row(int row) const {
        std::vector<std::string> lines = tmux->Lines();
        return row - 1 < (int)lines.size() ? lines[row - 1] : "";
    }
    // Waits until the page is laid out for a terminal of this many rows (the
    // status bar on the first, the key line on the last: tmux keeps the rows
    // around the cursor, at the bottom, when the terminal becomes shorter, and
    // adds blank ones when it grows) and the screen has settled.
    bool WaitForLayout(int rows) const {
        for (int i = 0; i < 250; ++i) {
            std::vector<std::string> lines = tmux->Lines();
            if ((int)lines.size() == rows && lines[0].rfind("Brevikon", 0) == 0 &&
                lines[rows - 1].rfind("  F1 = Hilfe", 0) == 0)
                return tmux->WaitFor("F1");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The whole screen is the page of the numbered lines from line `top` on
    // in a terminal of this many rows: the status bar, the lines, the key
    // line, and nothing else (no cell of an earlier size).
    void ExpectPage(int top, int rows) const {
        std::vector<std::string> lines = tmux->Lines();
        ASSERT_EQ((int)lines.size(), rows) << tmux->Capture();
        EXPECT_EQ(lines[0].substr(0, 22), "Brevikon │ BRIEF.EXE") << tmux->Capture();
        for (int r = 1; r < rows - 1; ++r) EXPECT_EQ(lines[r], "Zeile " + std::to_string(top + r - 1)) << "row " << r + 1;
        EXPECT_EQ(lines[rows - 1], "  F1 = Hilfe │ HOME = Anfang │ END = Ende │ BILD ↓↑ = Seite ↓↑ │ ESC = Quit.");
    }

    std::optional<SelfListingFile> file;
    std::optional<TmuxSession> tmux;  // ended before the file's directory goes
};

TEST_P(ViewerInTmux, FirstPageWithBarsInTheFilesColours) {
    ASSERT_TRUE(ShowDocument(100)) << tmux->Capture();
    EXPECT_EQ(Row(1), "Brevikon │ BRIEF.EXE │ " + std::to_string(file->size / 1000) + "." +
                          std::to_string(1000 + file->size % 1000).substr(1) + " Bytes");
    EXPECT_EQ(Row(2), "Zeile 1");
    EXPECT_EQ(Row(24), "Zeile 23");
    EXPECT_EQ(Row(25), "  F1 = Hilfe │ HOME = Anfang │ END = Ende │ BILD ↓↑ = Seite ↓↑ │ ESC = Quit.");
    auto cells = ParseCapture(tmux->Capture(true));
    ASSERT_EQ(cells.size(), 25u);
    EXPECT_EQ(cells[1][0].fg, AnsiOf(14));  // document: yellow on blue, padding included
    EXPECT_EQ(cells[1][0].bg, AnsiOf(1));
    EXPECT_EQ(cells[1][79].bg, AnsiOf(1));
    EXPECT_EQ(cells[0][0].fg, AnsiOf(0));   // bars: black on cyan
    EXPECT_EQ(cells[0][0].bg, AnsiOf(3));
    EXPECT_EQ(cells[24][79].bg, AnsiOf(3));
    EXPECT_EQ(tmux->Format("#{alternate_on} #{cursor_flag}"), machine.keepsScreen ? "1 0" : "0 0");
}

TEST_P(ViewerInTmux, KeysMoveTheViewAndHelpComesAndGoes) {
    ASSERT_TRUE(ShowDocument(300)) << tmux->Capture();
    tmux->SendKeys({"Down"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 24")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 2");
    tmux->SendKeys({"PageDown"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 44")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 22");
    tmux->SendKeys({"Up"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 21")) << tmux->Capture();
    SendKey(*tmux, machine, "End");
    ASSERT_TRUE(tmux->WaitFor("--Ende--")) << tmux->Capture();
    EXPECT_EQ(Row(24), "--Ende--");
    EXPECT_EQ(Row(22), "Zeile 300");
    SendKey(*tmux, machine, "Home");
    ASSERT_TRUE(tmux->WaitFor("Zeile 23")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 1");

    tmux->SendKeys({"F1"});
    ASSERT_TRUE(tmux->WaitFor("Pagivor")) << tmux->Capture();
    EXPECT_NE(Row(6).find("----- Kleine Hilfestellung -----"), std::string::npos);
    EXPECT_NE(Row(8).find("   Cursortasten, Maus :    Zeilenweise blättern"), std::string::npos);
    EXPECT_NE(Row(18).find("Bitte eine Taste drücken"), std::string::npos);
    tmux->SendKeys({"x"});
    ASSERT_TRUE(tmux->WaitUntilGone("Pagivor")) << tmux->Capture();
    ASSERT_TRUE(tmux->WaitFor("Zeile 7"));
    EXPECT_EQ(Row(8), "Zeile 7");
}

TEST_P(ViewerInTmux, SearchMarksTheHit) {
    MakeFile(300, " mit dem Wort Eisvogel");
    ASSERT_TRUE(Show(Start())) << tmux->Capture();
    tmux->SendKeys({"F7"});
    ASSERT_TRUE(tmux->WaitFor("Suchen nach :")) << tmux->Capture();
    tmux->SendText("eisvogel");
    tmux->SendKeys({"Enter"});
    ASSERT_TRUE(tmux->WaitFor("ESC = Quit.")) << tmux->Capture();
    auto cells = ParseCapture(tmux->Capture(true));
    // "Zeile 7 mit dem Wort Eisvogel" on screen row 8: the hit in columns 22 to 29.
    ASSERT_EQ(Row(8), "Zeile 7 mit dem Wort Eisvogel");
    for (int c = 21; c < 29; ++c) {
        EXPECT_EQ(cells[7][c].fg, AnsiOf(0)) << c;
        EXPECT_EQ(cells[7][c].bg, AnsiOf(7)) << c;
    }
    EXPECT_EQ(cells[7][20].bg, AnsiOf(1));
    EXPECT_EQ(cells[7][29].bg, AnsiOf(1));
}

TEST_P(ViewerInTmux, EscapeGivesTheTerminalBack) {
    MakeFile(50);
    ASSERT_TRUE(Show("echo vorher; " + Start() + ThenEndCode)) << tmux->Capture();
    tmux->SendKeys({"Escape"});
    ASSERT_TRUE(tmux->WaitFor("ENDE 0")) << tmux->Capture();
    std::vector<std::string> lines = tmux->Lines();
    ASSERT_GE(lines.size(), 2u);
    // Without a second screen the terminal is left clean, the shell's next
    // line at the top.
    size_t next = machine.keepsScreen ? 1 : 0;
    if (machine.keepsScreen) {
        EXPECT_EQ(lines[0], "vorher");
    }
    EXPECT_EQ(lines[next], "ENDE 0");
    for (size_t i = next + 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << i;
    EXPECT_EQ(tmux->Format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1");
}

// Ctrl-C is the break key (on Windows it reaches the console's control
// handler): the Viewer ends with 255 and gives the terminal back.
TEST_P(ViewerInTmux, CtrlCEndsWithTheBreakCode) {
    MakeFile(100);
    // wine's console leaves Ctrl-C a signal of the terminal, to the whole
    // process group: the shell around the Viewer goes on after it.
    ASSERT_TRUE(Show("trap true INT; " + Start() + ThenEndCode)) << tmux->Capture();
    // A key answered first, so that the terminal is in the mode in which the
    // Viewer reads it.
    tmux->SendKeys({"Down"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 24")) << tmux->Capture();
    tmux->SendKeys({"C-c"});
    ASSERT_TRUE(tmux->WaitFor("ENDE 255")) << tmux->Capture();
    EXPECT_EQ(tmux->Format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1");
}

TEST_P(ViewerInTmux, MouseMotionScrolls) {
    REQUIRE_MACHINE_CAN(machine, mouse);
    ASSERT_TRUE(ShowDocument(100)) << tmux->Capture();
    // Motion reports (SGR, no button) down the screen, one row at a time.
    for (int row = 5; row <= 9; ++row) {
        tmux->SendBytes("\x1b[<35;10;" + std::to_string(row) + "M");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(tmux->WaitFor("Zeile 27")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 5");
}

TEST_P(ViewerEndToEnd, ParameterGivesTheNoticeAndCodeZero) {
    REQUIRE_VIEWER_MACHINE(machine);
    SelfListingFile file(*machine.image, 10);
    int status = -1;
    std::string out = RunShell(Start(file) + " '?'", &status);
    EXPECT_EQ(status, 0);
    const std::string n = machine.lineEnd;
    EXPECT_EQ(out, n + n +
                       "╒══════════════════════════════════════╕" + n +
                       "│  Datei wurde mit BREVIKON erstellt.  │" + n +
                       "│  Bitte ohne Parameter starten        │" + n +
                       "╘══════════════════════════════════════╛" + n);
}

// Execute permission without read permission: the program runs, but cannot
// read its document. (As root every file is readable, so the run drops to
// the user nobody.)
TEST_P(ViewerEndToEnd, UnreadableOwnFileGivesTheMessageAndCodeOne) {
    REQUIRE_VIEWER_MACHINE(machine);
    // qemu-user, started by name, must read a program to load it: an
    // execute-only file of another machine runs only where the kernel's
    // binfmt_misc hands qemu the open file.
    REQUIRE_MACHINE_CAN(machine, executeOnly);
    SelfListingFile file(*machine.image, 10);
    chmod(file.path.c_str(), 0111);
    std::string command = Start(file);
    if (geteuid() == 0) {
        if (RunShell("command -v setpriv").empty()) GTEST_SKIP() << "setpriv is missing";
        command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
    }
    int status = -1;
    std::string out = RunShell(command, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out,
              "#### Fehler!\n"
              "Datei \"" + file.path + "\" konnte nicht geöffnet werden oder\n"
              "falsche Dosversion. (3.xx oder höher)\n");
}

// What file(1) says of a self-listing file: a static executable of its
// machine, which is how a recipient tells which machine it is for.
TEST_P(ViewerEndToEnd, FileNamesTheMachineAndStaticLinking) {
    if (!machine.image) GTEST_SKIP() << machine.missing;
    if (RunShell("command -v file").empty()) GTEST_SKIP() << "file is not installed";
    SelfListingFile file(*machine.image, 10);
    std::string kind = RunShell("file -b " + ShellQuote(file.path));
    for (const std::string& words : machine.fileSays) EXPECT_NE(kind.find(words), std::string::npos) << kind;
}

// The terminals people have: 80 × 24, the default of most emulators, shows
// a page of 22 rows; a taller and wider one a taller page with bars across.
TEST_P(ViewerInTmux, At80x24ThePageHas22Rows) {
    ASSERT_TRUE(ShowDocument(300, 80, 24)) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 1");
    EXPECT_EQ(Row(23), "Zeile 22");
    EXPECT_EQ(Row(24).substr(0, 12), "  F1 = Hilfe");
    EXPECT_EQ(tmux->Capture().find("vergrößern"), std::string::npos);
    SendKey(*tmux, machine, "End");
    ASSERT_TRUE(tmux->WaitFor("--Ende--")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 281");  // the last 22 rows of 302
    EXPECT_EQ(Row(23), "--Ende--");
    tmux->SendKeys({"PageUp"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 262")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 262");  // 19 rows back: three of the page stay
}

TEST_P(ViewerInTmux, At120x40ThePageHas38RowsAndTheBarsSpanTheWidth) {
    ASSERT_TRUE(ShowDocument(300, 120, 40)) << tmux->Capture();
    EXPECT_EQ(Row(39), "Zeile 38");
    EXPECT_EQ(Row(40).substr(0, 12), "  F1 = Hilfe");
    auto cells = ParseCapture(tmux->Capture(true));
    ASSERT_EQ(cells.size(), 40u);
    for (int row : {0, 39}) {
        ASSERT_EQ(cells[row].size(), 120u) << row;
        for (int c = 0; c < 120; ++c) ASSERT_EQ(cells[row][c].bg, AnsiOf(3)) << row << " " << c;
    }
    // The page itself stays 80 columns wide.
    ASSERT_GE(cells[1].size(), 80u);
    EXPECT_EQ(cells[1][79].bg, AnsiOf(1));
    for (size_t c = 80; c < cells[1].size(); ++c) EXPECT_EQ(cells[1][c].bg, -1) << c;
    tmux->SendKeys({"PageDown"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 73")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 36");  // a page of 38 moves 35 rows
}

TEST_P(ViewerInTmux, ResizeKeepsTheTopRow) {
    REQUIRE_MACHINE_CAN(machine, resize);
    ASSERT_TRUE(ShowDocument(300)) << tmux->Capture();
    tmux->SendKeys({"PageDown", "PageDown"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 63")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 41");
    tmux->Resize(100, 50);
    ASSERT_TRUE(tmux->WaitFor("Zeile 88")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 41");
    EXPECT_EQ(Row(49), "Zeile 88");
    EXPECT_EQ(Row(50).substr(0, 12), "  F1 = Hilfe");
    tmux->Resize(80, 25);
    ASSERT_TRUE(tmux->WaitUntilGone("Zeile 88")) << tmux->Capture();
    ASSERT_TRUE(tmux->WaitFor("ESC = Quit.")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 41");
    EXPECT_EQ(Row(24), "Zeile 63");
    EXPECT_EQ(Row(25).substr(0, 12), "  F1 = Hilfe");
}

// Sizes one after another, the help window open at one of them: at every
// size each cell is drawn anew, none is left from an earlier, larger size.
TEST_P(ViewerInTmux, EveryResizeDrawsEveryCellAnew) {
    REQUIRE_MACHINE_CAN(machine, resize);
    ASSERT_TRUE(ShowDocument(300)) << tmux->Capture();
    tmux->Resize(132, 43);
    ASSERT_TRUE(WaitForLayout(43)) << tmux->Capture();
    tmux->SendKeys({"Down"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 42")) << tmux->Capture();
    tmux->Resize(80, 25);
    ASSERT_TRUE(WaitForLayout(25)) << tmux->Capture();
    tmux->SendKeys({"Up", "F1"});
    ASSERT_TRUE(tmux->WaitFor("Pagivor")) << tmux->Capture();
    const struct {
        int columns, rows;
    } sizes[] = {{100, 30}, {90, 50}, {80, 24}, {120, 40}, {100, 30}, {80, 25}};
    for (auto size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
        tmux->Resize(size.columns, size.rows);
        ASSERT_TRUE(WaitForLayout(size.rows)) << tmux->Capture();
        ExpectPage(1, size.rows);
    }
}

// The search prompt keeps the page's layout while it is open: a terminal
// that became shorter meanwhile still shows the prompt and what is typed.
TEST_P(ViewerInTmux, ShorterTerminalKeepsTheOpenSearchPromptInView) {
    REQUIRE_MACHINE_CAN(machine, resize);
    ASSERT_TRUE(ShowDocument(300, 80, 40)) << tmux->Capture();
    tmux->SendKeys({"F7"});
    tmux->SendText("zeile 2");
    ASSERT_TRUE(tmux->WaitFor("Suchen nach : zeile 2")) << tmux->Capture();
    tmux->Resize(80, 25);
    tmux->SendText("50");
    ASSERT_TRUE(tmux->WaitFor("Suchen nach : zeile 250")) << tmux->Capture();
    EXPECT_EQ(Row(25), "Suchen nach : zeile 250");
    EXPECT_EQ(tmux->Format("#{cursor_y}"), "24");
    // The prompt ends: the page takes the terminal's height, with the hit.
    tmux->SendKeys({"Enter"});
    ASSERT_TRUE(tmux->WaitFor("ESC = Quit.")) << tmux->Capture();
    ASSERT_TRUE(tmux->WaitUntilGone("Suchen nach")) << tmux->Capture();
    EXPECT_EQ(Row(1).substr(0, 8), "Brevikon");
    EXPECT_NE(tmux->Capture().find("Zeile 250"), std::string::npos) << tmux->Capture();
    EXPECT_EQ(Row(25).substr(0, 12), "  F1 = Hilfe");
}

// With input from elsewhere the keys come from the terminal, as pagers read them.
TEST_P(ViewerInTmux, KeysFromTheTerminalWhenInputIsRedirected) {
    REQUIRE_MACHINE_CAN(machine, redirectedInput);
    MakeFile(300);
    ASSERT_TRUE(Show(Start() + " < /dev/null" + ThenEndCode)) << tmux->Capture();
    tmux->SendKeys({"PageDown"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 43")) << tmux->Capture();
    tmux->SendKeys({"Escape"});
    ASSERT_TRUE(tmux->WaitFor("ENDE 0")) << tmux->Capture();
}

// Without a controlling terminal (a new session) the redirected input is
// all there is: its end is the break key, as before.
TEST_P(ViewerInTmux, WithoutAControllingTerminalTheInputsEndIsABreak) {
    REQUIRE_MACHINE_CAN(machine, redirectedInput);
    if (RunShell("command -v setsid").empty()) GTEST_SKIP() << "setsid is missing";
    MakeFile(50);
    tmux.emplace("setsid -w " + Start() + " < /dev/null" + ThenEndCode);
    ASSERT_TRUE(tmux->WaitFor("ENDE 255")) << tmux->Capture();
}

// What a pipe gets of a document: CR LF ends a line (as the system ends
// one), a tab stays, every other byte is the glyph the page shows for it.
std::string TextOf(const std::string& document, const std::string& lineEnd) {
    std::string text;
    for (size_t i = 0; i < document.size(); ++i) {
        uint8_t b = (uint8_t)document[i];
        if (b == '\r' && i + 1 < document.size() && document[i + 1] == '\n') {
            text += lineEnd;
            ++i;
            continue;
        }
        if (b == '\t') {
            text += '\t';
            continue;
        }
        static const std::pair<uint8_t, uint8_t> shownAs[] = {{0x00, 0x40}, {0x07, 0x0D}, {0x08, 0x1B}, {0x0A, 0x1F},
                                                              {0x0D, 0x11}, {0x1A, 0xFE}, {0xFF, 0x16}};
        uint8_t glyph = b;
        for (auto [byte, shown] : shownAs)
            if (b == byte) glyph = shown;
        text += Cp437ToUtf8(StringRef{&glyph, 1});
    }
    return text;
}

TEST_P(ViewerEndToEnd, OutputIntoAFileIsTheDocumentAsUtf8) {
    REQUIRE_VIEWER_MACHINE(machine);
    std::string all;
    for (int b = 0; b < 256; ++b) all += (char)b;  // a lone CR (13 before 14), a lone LF (10 after 9)
    std::string document;
    for (int i = 1; i <= 100000; ++i)
        document += (i % 997 ? "    Zeile " + std::to_string(i) + ": Gr\x81\xE1" "e aus K\x94ln, \x8E" "pfel und \x99l" : all) +
                    "\r\n";
    document += "\r\n--Ende--\r\n";
    SelfListingFile file(*machine.image, document);
    std::string out = file.directory + "/out.txt";
    int status = -1;
    RunShell(Start(file) + " > " + ShellQuote(out), &status);
    EXPECT_EQ(status, 0);
    std::string text = ReadFile(out);
    std::string expected = TextOf(document, machine.lineEnd);
    ASSERT_EQ(text.size(), expected.size());
    size_t differ = std::mismatch(text.begin(), text.end(), expected.begin()).first - text.begin();
    EXPECT_EQ(differ, text.size()) << text.substr(differ < 20 ? 0 : differ - 20, 40);
    const std::string n = machine.lineEnd;
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "    Zeile 1: Grüße aus Köln, Äpfel und Öl" + n);
    EXPECT_EQ(text.substr(text.size() - 8 - 2 * n.size()), n + "--Ende--" + n);

    // Line ends at the edges of a read and beside each other: a CR that ends
    // one read before the LF that begins the next, a lone LF that begins a
    // read, a CR before a CR LF, an LF after one, an LF before a CR.
    const std::string x(TextReadBytes - 1, 'x');
    const struct {
        std::string document, text;
    } cases[] = {
        {x + "\r\nweiter\r", x + n + "weiter◄"},
        {x + "y\nweiter", x + "y▼weiter"},
        {"a\r\r\nb\r\n\nc\n\rd\r\n", "a◄" + n + "b" + n + "▼c▼◄d" + n},
    };
    for (const auto& c : cases) {
        SelfListingFile small(*machine.image, c.document);
        EXPECT_EQ(RunShell(Start(small), &status), c.text) << c.document.substr(c.document.size() - 20);
        EXPECT_EQ(status, 0);
    }
}

TEST_P(ViewerEndToEnd, ClosedPipeEndsQuietlyWithCodeZero) {
    REQUIRE_VIEWER_MACHINE(machine);
    SelfListingFile file(*machine.image, 100000);
    std::string code = file.directory + "/code";
    int status = -1;
    std::string out = RunShell("{ " + Start(file) + "; echo $? > " + ShellQuote(code) + "; } | head -3", &status);
    const std::string n = machine.lineEnd;
    EXPECT_EQ(out, "Zeile 1" + n + "Zeile 2" + n + "Zeile 3" + n);
    EXPECT_EQ(ReadFile(code), "0\n");
}

// A write that fails says so on standard error, with the reason where the
// system gives one that a file of standard output may have: a full disk
// (/dev/full), or standard output closed.
TEST_P(ViewerEndToEnd, FailedWriteSaysSchreibfehlerAndEndsWithOne) {
    REQUIRE_VIEWER_MACHINE(machine);
    REQUIRE_MACHINE_CAN(machine, failedWriteSaid);
    SelfListingFile file(*machine.image, 1000);
    std::string err = file.directory + "/err";
    const struct {
        const char* output;
        const char* said;
    } cases[] = {
        {"> /dev/full", "Schreibfehler (Datenträger voll oder Dateigröße begrenzt)\n"},
        {">&-", "Schreibfehler\n"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.output);
        int status = -1;
        EXPECT_EQ(RunShell(Start(file) + " " + c.output + " 2> " + ShellQuote(err), &status), "");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(ReadFile(err), c.said);
    }
}

// A file that ends before its document: nothing to write.
TEST_P(ViewerEndToEnd, FileWithoutADocumentWritesNothing) {
    REQUIRE_VIEWER_MACHINE(machine);
    SelfListingFile file(*machine.image, "");
    truncate(file.path.c_str(), (off_t)machine.image->size);
    int status = -1;
    std::string out = RunShell(Start(file) + " | od -c", &status);
    EXPECT_EQ(out, "0000000\n");
    EXPECT_EQ(RunShell("{ " + Start(file) + "; echo $?; } | tail -1"), "0\n");
}

// GNU screen holds a lone ESC back while the program has mouse reports on;
// the Viewer asks for none there, so ESC ends it at once (after screen's
// own 300 ms wait for a sequence).
TEST_P(ViewerInTmux, UnderGnuScreenEscEndsTheViewer) {
    REQUIRE_MACHINE_CAN(machine, gnuScreen);
    REQUIRE_GNU_SCREEN();
    MakeFile(100);
    GnuScreen screen;
    ASSERT_TRUE(Show(screen.Command(Start() + ThenEndCode))) << tmux->Capture();
    tmux->SendKeys({"Escape"});
    ASSERT_TRUE(tmux->WaitFor("ENDE 0", 1500)) << tmux->Capture();
}

// 300 characters pasted at once: their key clicks give way to the keys that
// wait, so ESC behind them acts at once.
TEST_P(ViewerInTmux, EscAfterAPasteOf300CharactersEndsAtOnce) {
    MakeFile(100);
    ASSERT_TRUE(Show(Start() + ThenEndCode)) << tmux->Capture();
    auto start = std::chrono::steady_clock::now();
    tmux->SendText(std::string(300, 'x'));
    tmux->SendKeys({"Escape"});
    ASSERT_TRUE(tmux->WaitFor("ENDE 0", 5000)) << tmux->Capture();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// In the help window keys typed ahead are read away with the one that
// closes it, a trailing ESC still within its wait for a sequence included.
TEST_P(ViewerInTmux, HelpReadsAwayABurstEndingInEsc) {
    MakeFile(100);
    ASSERT_TRUE(Show(Start() + ThenEndCode)) << tmux->Capture();
    tmux->SendKeys({"F1"});
    ASSERT_TRUE(tmux->WaitFor("Pagivor")) << tmux->Capture();
    tmux->SendBytes("\x1b[6~\x1b[6~\x1b");  // PgDn PgDn ESC in one burst
    ASSERT_TRUE(tmux->WaitUntilGone("Pagivor")) << tmux->Capture();
    tmux->SendKeys({"Down"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 24")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 2");
    EXPECT_EQ(tmux->Capture().find("ENDE"), std::string::npos);
}

// A press and its release in one write (a touchpad tap, a click over ssh):
// the left button closes the help window, the right one ends the Viewer.
TEST_P(ViewerInTmux, ClickWhosePressAndReleaseArriveTogetherCounts) {
    REQUIRE_MACHINE_CAN(machine, mouse);
    MakeFile(100);
    ASSERT_TRUE(Show(Start() + ThenEndCode)) << tmux->Capture();
    tmux->SendKeys({"F1"});
    ASSERT_TRUE(tmux->WaitFor("Pagivor")) << tmux->Capture();
    tmux->SendBytes("\x1b[<0;10;10M\x1b[<0;10;10m");
    ASSERT_TRUE(tmux->WaitUntilGone("Pagivor")) << tmux->Capture();
    tmux->SendBytes("\x1b[<2;10;10M\x1b[<2;10;10m");
    ASSERT_TRUE(tmux->WaitFor("ENDE 0")) << tmux->Capture();
}

// Suspended with kill -TSTP under a shell's job control: the shell has the
// terminal; after fg the whole page is back and keys work again.
TEST_P(ViewerInTmux, SuspendAndContinueBringTheWholePageBack) {
    REQUIRE_MACHINE_CAN(machine, suspend);
    MakeFile(100);
    tmux.emplace("exec bash --norc --noprofile -i");
    tmux->SendText(Start() + "\n");
    ASSERT_TRUE(tmux->WaitFor("Zeile 23")) << tmux->Capture();
    // The Viewer is the pane's last process (under qemu, below it).
    std::vector<pid_t> processes = tmux->PaneProcesses();
    ASSERT_GE(processes.size(), 2u);
    kill(processes.back(), SIGTSTP);
    ASSERT_TRUE(tmux->WaitFor("Stopped")) << tmux->Capture();
    EXPECT_EQ(tmux->Format("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0");
    tmux->SendText("fg\n");
    ASSERT_TRUE(tmux->WaitFor("ESC = Quit.")) << tmux->Capture();
    EXPECT_EQ(Row(1).substr(0, 22), "Brevikon │ BRIEF.EXE");
    EXPECT_EQ(Row(2), "Zeile 1");
    EXPECT_EQ(Row(24), "Zeile 23");
    tmux->SendKeys({"Down"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 24")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 2");
}

// Suspended while the help window is open: after fg the help window is
// back on the screen and still takes the next key.
TEST_P(ViewerInTmux, SuspendWithTheHelpOpenBringsTheHelpBack) {
    REQUIRE_MACHINE_CAN(machine, suspend);
    MakeFile(100);
    tmux.emplace("exec bash --norc --noprofile -i");
    tmux->SendText(Start() + "\n");
    ASSERT_TRUE(tmux->WaitFor("Zeile 23")) << tmux->Capture();
    tmux->SendKeys({"F1"});
    ASSERT_TRUE(tmux->WaitFor("Pagivor")) << tmux->Capture();
    std::vector<pid_t> processes = tmux->PaneProcesses();
    ASSERT_GE(processes.size(), 2u);
    kill(processes.back(), SIGTSTP);
    ASSERT_TRUE(tmux->WaitFor("Stopped")) << tmux->Capture();
    tmux->SendText("fg\n");
    ASSERT_TRUE(tmux->WaitFor("Pagivor")) << tmux->Capture();
    EXPECT_NE(Row(8).find("   Cursortasten, Maus :    Zeilenweise blättern"), std::string::npos) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 1");
    tmux->SendKeys({"Escape"});  // closes the help window, and only that
    ASSERT_TRUE(tmux->WaitUntilGone("Pagivor")) << tmux->Capture();
    tmux->SendKeys({"Down"});
    ASSERT_TRUE(tmux->WaitFor("Zeile 24")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 2");
    EXPECT_EQ(tmux->Format("#{alternate_on}"), "1");
}

// Wheel notches down (SGR button 65) or up (64), this many in one write.
std::string WheelNotches(int count, bool down = true) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += down ? "\x1b[<65;10;10M" : "\x1b[<64;10;10M";
    return bytes;
}

// Every wheel notch scrolls one row, however many arrive in one write: on a
// terminal (tmux) ...
TEST_P(ViewerInTmux, EveryWheelNotchScrollsOneRow) {
    REQUIRE_MACHINE_CAN(machine, mouse);
    ASSERT_TRUE(ShowDocument(300)) << tmux->Capture();
    tmux->SendBytes(WheelNotches(2));
    ASSERT_TRUE(tmux->WaitFor("Zeile 25")) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 3");
    // Each notch is a reading of its own, a page drawn for it: a burst takes
    // its time on a busy machine.
    tmux->SendBytes(WheelNotches(200));
    ASSERT_TRUE(tmux->WaitFor("Zeile 225", 60000)) << tmux->Capture();
    tmux->SendBytes(WheelNotches(150, false));
    tmux->SendKeys({"F1"});  // after the notches
    ASSERT_TRUE(tmux->WaitFor("Pagivor", 60000)) << tmux->Capture();
    EXPECT_EQ(Row(2), "Zeile 53");
}

// The search prompt reads keys and no mouse: notches turned while it is open
// hold no key back, and the term typed behind them is searched.
TEST_P(ViewerInTmux, WheelNotchesWhileTheSearchPromptIsOpenHoldNoKeyBack) {
    REQUIRE_MACHINE_CAN(machine, mouse);
    ASSERT_TRUE(ShowDocument(300)) << tmux->Capture();
    tmux->SendKeys({"F7"});
    ASSERT_TRUE(tmux->WaitFor("Suchen nach :")) << tmux->Capture();
    tmux->SendBytes(WheelNotches(3));
    tmux->SendText("Zeile 150");
    tmux->SendKeys({"Enter"});
    ASSERT_TRUE(tmux->WaitFor("ESC = Quit.")) << tmux->Capture();
    std::vector<std::string> lines = tmux->Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Zeile 150"), lines.end()) << tmux->Capture();
}

// ... and on a pseudo-terminal: after the burst of 200 notches (and the
// help window, which comes after them) Ctrl-L draws the whole page, rows 201
// to 223 of the document.
TEST_P(ViewerEndToEnd, EveryWheelNotchScrollsOneRowOnAPseudoTerminal) {
    REQUIRE_VIEWER_MACHINE(machine);
    REQUIRE_MACHINE_CAN(machine, mouse);
    REQUIRE_MACHINE_CAN(machine, terminalBytes);
    SelfListingFile file(*machine.image, 300);
    PtyProgram viewer(StartWords(file));
    ASSERT_TRUE(viewer.WaitFor("Zeile 23")) << viewer.output;
    viewer.Write(WheelNotches(200) + "\x1bOP");  // F1 behind them
    ASSERT_TRUE(viewer.WaitFor("Pagivor", 60000)) << viewer.output;
    size_t before = viewer.output.size();
    viewer.Write("x\x0c");  // closes the help window; Ctrl-L: everything is drawn anew
    ASSERT_TRUE(viewer.WaitFor("ESC = Quit.", 10000, before)) << viewer.output.substr(before);
    std::string drawn = viewer.output.substr(before);
    EXPECT_NE(drawn.find("Zeile 201\x1b"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("Zeile 223\x1b"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("Zeile 200\x1b"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("Zeile 224\x1b"), std::string::npos) << drawn;
}

// Keys that wait are handled before anything is drawn: 1,300 Down keys
// already waiting at the start (a paste, key repeat) bring one page to the
// terminal, the last one, and no row of the pages between.
TEST_P(ViewerEndToEnd, WaitingKeysAreHandledBeforeThePageIsDrawn) {
    REQUIRE_VIEWER_MACHINE(machine);
    REQUIRE_MACHINE_CAN(machine, terminalBytes);
    SelfListingFile file(*machine.image, 2000);
    std::string downs;
    for (int i = 0; i < 1300; ++i) downs += "\x1b[B";
    PtyProgram viewer(StartWords(file), downs);
    ASSERT_TRUE(viewer.WaitFor("Zeile 1323")) << viewer.output.size() << viewer.output.substr(viewer.output.size() - 300);
    viewer.Write("\x1b");
    EXPECT_EQ(viewer.Finish(), 0);
    size_t rows = 0;
    for (size_t at = 0; (at = viewer.output.find("Zeile ", at)) != std::string::npos; ++at) ++rows;
    EXPECT_EQ(rows, 23u) << viewer.output.substr(0, 2000);
    EXPECT_NE(viewer.output.find("Zeile 1301"), std::string::npos);
}

// Without /proc the Viewer finds its own file by the name it was started
// by: into a pipe and on a terminal, with its name in the status bar.
TEST_P(ViewerInTmux, WithoutProcTheFileIsFoundByItsStartName) {
    REQUIRE_MACHINE_CAN(machine, withoutProc);
    REQUIRE_EMPTY_PROC();
    MakeFile(100);
    EXPECT_EQ(RunShell(WithoutProc(Start() + " | head -2")), "Zeile 1\nZeile 2\n");
    ASSERT_TRUE(Show(WithoutProc("cd " + ShellQuote(file->directory) + " && " + machine.run + "./BRIEF.EXE"))) << tmux->Capture();
    EXPECT_EQ(Row(1).substr(0, 22), "Brevikon │ BRIEF.EXE");
    EXPECT_EQ(Row(2), "Zeile 1");
}

// In a directory whose path is longer than 1,023 bytes the Viewer still
// finds its own file (here it writes its document into a pipe).
TEST_P(ViewerEndToEnd, OwnFileInAVeryDeepDirectory) {
    REQUIRE_VIEWER_MACHINE(machine);
    SelfListingFile file(*machine.image, 5);
    std::string deep = file.directory;
    for (int i = 0; i < 11; ++i) {
        deep += "/" + std::string(100, (char)('a' + i));
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    ASSERT_GT(deep.size(), 1100u);
    std::string moved = deep + "/BRIEF.EXE";
    ASSERT_EQ(rename(file.path.c_str(), moved.c_str()), 0);
    int status = -1;
    std::string out = RunShell(machine.run + ShellQuote(moved) + " | cat", &status);
    ASSERT_EQ(rename(moved.c_str(), file.path.c_str()), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.substr(0, 14 + 2 * machine.lineEnd.size()), "Zeile 1" + machine.lineEnd + "Zeile 2" + machine.lineEnd) << out;
}

INSTANTIATE_TEST_SUITE_P(Machines, ViewerEndToEnd, ::testing::ValuesIn(ViewerMachineNames), ViewerMachineTestName);
INSTANTIATE_TEST_SUITE_P(Machines, ViewerInTmux, ::testing::ValuesIn(ViewerMachineNames), ViewerMachineTestName);

}  // namespace
