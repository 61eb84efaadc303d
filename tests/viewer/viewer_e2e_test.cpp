// The real Viewer under tmux: a self-listing file made in the test from an
// embedded ViewerImage and a document, started as a program. Every case runs
// for each machine's image: natively for the host's, under qemu-user for the
// other's.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ansi_colour.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_machines.h"
#include "viewer/file_layout.h"
#include "viewer/viewer_image.h"

namespace {

constexpr uint8_t TextColour = 0x1E;  // yellow on blue
constexpr uint8_t BarColour = 0x30;   // black on cyan

struct SelfListingFile {
    TemporaryDirectory scratch{"viewer-e2e"};
    std::string directory = scratch.Path(), path;
    long size = 0;

    SelfListingFile(const ViewerImage& image, int lines, const std::string& extra = "") {
        chmod(directory.c_str(), 0755);
        path = directory + "/BRIEF.EXE";
        std::string area((const char*)image.bytes, image.size);
        area.resize(TextColourOffset, ' ');
        area += (char)TextColour;
        area += (char)BarColour;
        std::string document;
        for (int i = 1; i <= lines; ++i) document += "Zeile " + std::to_string(i) + (i == 7 ? extra : "") + "\r\n";
        document += "\r\n--Ende--\r\n";
        std::ofstream(path, std::ios::binary) << area << document;
        size = (long)(area.size() + document.size());
        chmod(path.c_str(), 0755);
    }
};

// Waits until the screen no longer holds the text.
bool WaitUntilGone(const TmuxSession& tmux, const std::string& text) {
    for (int i = 0; i < 250; ++i) {
        if (tmux.Capture().find(text) == std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class ViewerEndToEnd : public ::testing::TestWithParam<const char*> {
  protected:
    // The command that starts the file on this machine.
    std::string Start(const SelfListingFile& file) const { return machine.run + ShellQuote(file.path); }

    ViewerMachine machine = ViewerMachineFor(GetParam());
};

std::string Row(const TmuxSession& tmux, int row) {
    std::vector<std::string> lines = tmux.Lines();
    return row - 1 < (int)lines.size() ? lines[row - 1] : "";
}

TEST_P(ViewerEndToEnd, FirstPageWithBarsInTheFilesColours) {
    REQUIRE_TMUX();
    REQUIRE_VIEWER_MACHINE(machine);
    SelfListingFile file(*machine.image, 100);
    TmuxSession tmux(Start(file));
    ASSERT_TRUE(tmux.WaitFor("Zeile 23")) << tmux.Capture();
    EXPECT_EQ(Row(tmux, 1), "Brevikon │ BRIEF.EXE │ " + std::to_string(file.size / 1000) + "." +
                                std::to_string(1000 + file.size % 1000).substr(1) + " Bytes");
    EXPECT_EQ(Row(tmux, 2), "Zeile 1");
    EXPECT_EQ(Row(tmux, 24), "Zeile 23");
    EXPECT_EQ(Row(tmux, 25), "  F1 = Hilfe │ HOME = Anfang │ END = Ende │ BILD ↓↑ = Seite ↓↑ │ ESC = Quit.");
    auto cells = ParseCapture(tmux.Capture(true));
    ASSERT_EQ(cells.size(), 25u);
    EXPECT_EQ(cells[1][0].fg, AnsiOf(14));  // document: yellow on blue, padding included
    EXPECT_EQ(cells[1][0].bg, AnsiOf(1));
    EXPECT_EQ(cells[1][79].bg, AnsiOf(1));
    EXPECT_EQ(cells[0][0].fg, AnsiOf(0));   // bars: black on cyan
    EXPECT_EQ(cells[0][0].bg, AnsiOf(3));
    EXPECT_EQ(cells[24][79].bg, AnsiOf(3));
    EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag}"), "1 0");
}

TEST_P(ViewerEndToEnd, KeysMoveTheViewAndHelpComesAndGoes) {
    REQUIRE_TMUX();
    REQUIRE_VIEWER_MACHINE(machine);
    SelfListingFile file(*machine.image, 300);
    TmuxSession tmux(Start(file));
    ASSERT_TRUE(tmux.WaitFor("Zeile 23"));
    tmux.SendKeys({"Down"});
    ASSERT_TRUE(tmux.WaitFor("Zeile 24")) << tmux.Capture();
    EXPECT_EQ(Row(tmux, 2), "Zeile 2");
    tmux.SendKeys({"PageDown"});
    ASSERT_TRUE(tmux.WaitFor("Zeile 44")) << tmux.Capture();
    EXPECT_EQ(Row(tmux, 2), "Zeile 22");
    tmux.SendKeys({"Up"});
    ASSERT_TRUE(tmux.WaitFor("Zeile 21")) << tmux.Capture();
    tmux.SendKeys({"End"});
    ASSERT_TRUE(tmux.WaitFor("--Ende--")) << tmux.Capture();
    EXPECT_EQ(Row(tmux, 24), "--Ende--");
    EXPECT_EQ(Row(tmux, 22), "Zeile 300");
    tmux.SendKeys({"Home"});
    ASSERT_TRUE(tmux.WaitFor("Zeile 23")) << tmux.Capture();
    EXPECT_EQ(Row(tmux, 2), "Zeile 1");

    tmux.SendKeys({"F1"});
    ASSERT_TRUE(tmux.WaitFor("Pagivor")) << tmux.Capture();
    EXPECT_NE(Row(tmux, 6).find("----- Kleine Hilfestellung -----"), std::string::npos);
    EXPECT_NE(Row(tmux, 8).find("   Cursortasten, Maus :    Zeilenweise blättern"), std::string::npos);
    EXPECT_NE(Row(tmux, 18).find("Bitte eine Taste drücken"), std::string::npos);
    tmux.SendKeys({"x"});
    ASSERT_TRUE(WaitUntilGone(tmux, "Pagivor")) << tmux.Capture();
    ASSERT_TRUE(tmux.WaitFor("Zeile 7"));
    EXPECT_EQ(Row(tmux, 8), "Zeile 7");
}

TEST_P(ViewerEndToEnd, SearchMarksTheHit) {
    REQUIRE_TMUX();
    REQUIRE_VIEWER_MACHINE(machine);
    SelfListingFile file(*machine.image, 300, " mit dem Wort Eisvogel");
    TmuxSession tmux(Start(file));
    ASSERT_TRUE(tmux.WaitFor("Zeile 23"));
    tmux.SendKeys({"F7"});
    ASSERT_TRUE(tmux.WaitFor("Suchen nach :")) << tmux.Capture();
    tmux.SendText("eisvogel");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("ESC = Quit.")) << tmux.Capture();
    auto cells = ParseCapture(tmux.Capture(true));
    // "Zeile 7 mit dem Wort Eisvogel" on screen row 8: the hit in columns 22 to 29.
    ASSERT_EQ(Row(tmux, 8), "Zeile 7 mit dem Wort Eisvogel");
    for (int c = 21; c < 29; ++c) {
        EXPECT_EQ(cells[7][c].fg, AnsiOf(0)) << c;
        EXPECT_EQ(cells[7][c].bg, AnsiOf(7)) << c;
    }
    EXPECT_EQ(cells[7][20].bg, AnsiOf(1));
    EXPECT_EQ(cells[7][29].bg, AnsiOf(1));
}

TEST_P(ViewerEndToEnd, EscapeGivesTheTerminalBack) {
    REQUIRE_TMUX();
    REQUIRE_VIEWER_MACHINE(machine);
    SelfListingFile file(*machine.image, 50);
    TmuxSession tmux("echo vorher; " + Start(file) + "; echo ENDE $?; sleep 60");
    ASSERT_TRUE(tmux.WaitFor("Zeile 23"));
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("ENDE 0")) << tmux.Capture();
    std::vector<std::string> lines = tmux.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "vorher");
    EXPECT_EQ(lines[1], "ENDE 0");
    for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << i;
    EXPECT_EQ(tmux.Format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1");
}

TEST_P(ViewerEndToEnd, MouseMotionScrolls) {
    REQUIRE_TMUX();
    REQUIRE_VIEWER_MACHINE(machine);
    SelfListingFile file(*machine.image, 100);
    TmuxSession tmux(Start(file));
    ASSERT_TRUE(tmux.WaitFor("Zeile 23"));
    // Motion reports (SGR, no button) down the screen, one row at a time.
    for (int row = 5; row <= 9; ++row) {
        tmux.SendBytes("\x1b[<35;10;" + std::to_string(row) + "M");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(tmux.WaitFor("Zeile 27")) << tmux.Capture();
    EXPECT_EQ(Row(tmux, 2), "Zeile 5");
}

TEST_P(ViewerEndToEnd, ParameterGivesTheNoticeAndCodeZero) {
    REQUIRE_VIEWER_MACHINE(machine);
    SelfListingFile file(*machine.image, 10);
    int status = -1;
    std::string out = RunShell(Start(file) + " '?'", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out,
              "\n\n"
              "╒══════════════════════════════════════╕\n"
              "│  Datei wurde mit BREVIKON erstellt.  │\n"
              "│  Bitte ohne Parameter starten        │\n"
              "╘══════════════════════════════════════╛\n");
}

// Execute permission without read permission: the program runs, but cannot
// read its document. (As root every file is readable, so the run drops to
// the user nobody.)
TEST_P(ViewerEndToEnd, UnreadableOwnFileGivesTheMessageAndCodeOne) {
    REQUIRE_VIEWER_MACHINE(machine);
    // qemu-user, started by name, must read a program to load it: an
    // execute-only file of another machine runs only where the kernel's
    // binfmt_misc hands qemu the open file.
    if (machine.emulated) GTEST_SKIP() << "an execute-only file cannot run under qemu-user started by name";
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
    EXPECT_NE(kind.find(std::string(GetParam()) == "aarch64" ? "ARM aarch64" : "x86-64"), std::string::npos) << kind;
    EXPECT_NE(kind.find("statically linked"), std::string::npos) << kind;
    EXPECT_NE(kind.find("ELF 64-bit LSB executable"), std::string::npos) << kind;
}

INSTANTIATE_TEST_SUITE_P(Machines, ViewerEndToEnd, ::testing::ValuesIn(ViewerMachineNames), ViewerMachineTestName);

}  // namespace
