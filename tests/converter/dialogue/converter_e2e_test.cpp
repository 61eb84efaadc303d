// The real Converter under tmux: a whole dialogue from the start without
// parameters to the final report, the written file started in the same pane,
// and the ends by ESC, by a missing source and by an altered executable.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/converter/converter_test_support.h"
#include "tests/support/gnu_screen.h"
#include "tests/support/tmux_session.h"

using namespace converter_test;

namespace {

const std::string Converter = BREVIKON_PROGRAM;

// A command line that runs in the directory, with a search path of the
// system's directories only. The shell stays a while after the command, so
// that the screen is read while the pane still lives (tmux scrolls the
// notice of a dead pane in at the bottom).
std::string InDirectory(const TemporaryDirectory& dir, const std::string& command) {
    return "cd " + ShellQuote(dir.Path()) + " && PATH=/usr/bin:/bin " + command + "; sleep 30";
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

std::string Screen(const TmuxSession& tmux) { return '\n' + tmux.Capture(); }

// The margin typed over what its field offers (none given: Enter takes the
// offer), then Enter in both colour pickers.
bool AnswerMarginAndColours(const TmuxSession& tmux, const std::string& margin = "") {
    if (!tmux.WaitFor("Länge für linken Rand")) return false;
    if (!margin.empty()) {
        tmux.SendKeys({"C-y"});
        tmux.SendText(margin);
    }
    tmux.SendKeys({"Enter"});
    if (!tmux.WaitFor("Bitte Farbe auswählen")) return false;
    tmux.SendKeys({"Enter"});
    if (!tmux.WaitFor("Farbe für die Hilfsanzeige") || !tmux.WaitFor("Bitte Farbe auswählen")) return false;
    tmux.SendKeys({"Enter"});
    return true;
}

TEST(ConverterEndToEnd, FullDialogueThenTheWrittenFileShowsTheDocument) {
    REQUIRE_TMUX();
    TemporaryDirectory dir;
    // Documents are code page 437: \x81 is ü.
    WriteFile(dir / "notiz.txt", "Erste Zeile der Notiz\r\n\tEinger\x81" "ckt mit Tabulator\r\nLetzte Zeile\r\n");
    TmuxSession tmux(InDirectory(dir, ShellQuote(Converter) + "; echo ENDE $?; ./NOTIZ.EXE; echo VIEWER $?"));

    ASSERT_TRUE(tmux.WaitFor("Bitte Quell- und Zieldatei eingeben.")) << Screen(tmux);
    ASSERT_TRUE(tmux.WaitFor("Quelldatei      :")) << Screen(tmux);
    tmux.SendText("notiz.txt");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Zieldatei [.EXE]:")) << Screen(tmux);
    tmux.SendText("notiz");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Länge für linken Rand (0..20) : 1")) << Screen(tmux);
    ASSERT_TRUE(AnswerMarginAndColours(tmux, "2")) << Screen(tmux);

    // The Viewer takes the screen over at once; the report stays on the
    // normal screen beneath it, and shows again when the Viewer ends.
    ASSERT_TRUE(tmux.WaitFor("Erste Zeile der Notiz", 10000)) << Screen(tmux);
    auto viewer = tmux.Lines();
    EXPECT_EQ(viewer[1], "  Erste Zeile der Notiz") << Screen(tmux);
    EXPECT_EQ(viewer[2], "        Eingerückt mit Tabulator") << Screen(tmux);  // the tab reaches column 9
    EXPECT_EQ(viewer[3], "  Letzte Zeile") << Screen(tmux);
    EXPECT_EQ(viewer[5], "--Ende--") << Screen(tmux);
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("VIEWER 0")) << Screen(tmux);

    auto lines = tmux.Lines();
    std::string source = dir.Path() + "/NOTIZ.TXT";
    std::transform(source.begin(), source.end(), source.begin(), [](char c) { return (char)toupper((unsigned char)c); });
    EXPECT_TRUE(HasLine(lines, "Habe erfolgreich " + source + " zu NOTIZ.EXE konvertiert.")) << Screen(tmux);
    EXPECT_TRUE(HasLine(lines, "NOTIZ.EXE ist nun 13.082 bytes lang!")) << Screen(tmux);
    EXPECT_TRUE(HasLine(lines, "Programm Brevikon beendet!")) << Screen(tmux);
    EXPECT_TRUE(HasLine(lines, "ENDE 0")) << Screen(tmux);
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");

    struct stat st;
    ASSERT_EQ(stat((dir / "NOTIZ.EXE").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0100, 0u);
    EXPECT_EQ(ReadFile(dir / "BREVIKON.CFG").size(), 92u);
}

// 80 × 24, the default of most terminal emulators: every screen of the
// dialogue lies in the rows shown, the file list, the colour pickers and the
// report included; the written file then shows its page of 22 rows.
TEST(ConverterEndToEnd, WholeDialogueAt80x24) {
    REQUIRE_TMUX();
    TemporaryDirectory dir;
    WriteFile(dir / "notiz.txt", "Erste Zeile\r\nZweite Zeile\r\n");
    TmuxSession tmux(InDirectory(dir, ShellQuote(Converter) + "; echo ENDE $?; ./NOTIZ.EXE; echo VIEWER $?"), 80, 24);

    ASSERT_TRUE(tmux.WaitFor("Quelldatei      :")) << Screen(tmux);
    EXPECT_EQ(tmux.Lines()[0].substr(0, 3), "╔") << Screen(tmux);  // the banner's top row is on screen
    tmux.SendKeys({"F1"});
    ASSERT_TRUE(tmux.WaitFor("Ver.wechseln")) << Screen(tmux);
    auto lines = tmux.Lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("notiz   .txt") != std::string::npos; }),
              lines.end())
        << Screen(tmux);
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Zieldatei [.EXE]:")) << Screen(tmux);
    tmux.SendText("notiz");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Länge für linken Rand (0..20) :")) << Screen(tmux);
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Bitte Farbe auswählen")) << Screen(tmux);
    // The picker's frame ends on row 23 and its shadow on row 24.
    lines = tmux.Lines();
    ASSERT_EQ(lines.size(), 24u) << Screen(tmux);
    EXPECT_NE(lines[22].find("Cursortasten um Farben auszuwählen, ENTER/ESC für Ende."), std::string::npos)
        << Screen(tmux);
    EXPECT_NE(lines[17].find("--Textfarben--"), std::string::npos) << Screen(tmux);
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Farbe für die Hilfsanzeige")) << Screen(tmux);
    tmux.SendKeys({"Enter"});

    ASSERT_TRUE(tmux.WaitFor("Erste Zeile", 10000)) << Screen(tmux);
    auto viewer = tmux.Lines();
    EXPECT_EQ(viewer[1].substr(0, 12), " Erste Zeile") << Screen(tmux);
    EXPECT_EQ(viewer[23].substr(0, 12), "  F1 = Hilfe") << Screen(tmux);
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("VIEWER 0")) << Screen(tmux);
    lines = tmux.Lines();
    EXPECT_TRUE(HasLine(lines, "Programm Brevikon beendet!")) << Screen(tmux);
    EXPECT_TRUE(HasLine(lines, "ENDE 0")) << Screen(tmux);
    EXPECT_EQ(tmux.Capture().find("vergrößern"), std::string::npos) << Screen(tmux);
}

// tmux's colour number of a PC colour.
int AnsiOf(int pc) { return (pc & 2) | (pc & 1) << 2 | (pc & 4) >> 2 | (pc & 8); }

TEST(ConverterEndToEnd, Utf8DocumentIsShownInCodePage437AndFoundBySearch) {
    REQUIRE_TMUX();
    TemporaryDirectory dir;
    WriteFile(dir / "gruss.txt", "Grüße aus Köln – 5 €\n┌───┐\n│ A │\n└───┘\nLachen: 😀\n");
    TmuxSession tmux(InDirectory(dir, ShellQuote(Converter) + " gruss.txt gruss; echo ENDE $?; ./GRUSS.EXE; echo VIEWER $?"));
    ASSERT_TRUE(tmux.WaitFor("Länge für linken Rand (0..20) : 1")) << Screen(tmux);
    ASSERT_TRUE(AnswerMarginAndColours(tmux, "0")) << Screen(tmux);

    ASSERT_TRUE(tmux.WaitFor("Grüße aus Köln", 10000)) << Screen(tmux);
    auto viewer = tmux.Lines();
    EXPECT_EQ(viewer[1], "Grüße aus Köln - 5 EUR") << Screen(tmux);
    EXPECT_EQ(viewer[2], "┌───┐") << Screen(tmux);
    EXPECT_EQ(viewer[3], "│ A │") << Screen(tmux);
    EXPECT_EQ(viewer[4], "└───┘") << Screen(tmux);
    EXPECT_EQ(viewer[5], "Lachen: ¿") << Screen(tmux);

    tmux.SendKeys({"F7"});
    ASSERT_TRUE(tmux.WaitFor("Suchen nach :")) << Screen(tmux);
    tmux.SendText("köln");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("ESC = Quit.")) << Screen(tmux);
    auto cells = ParseCapture(tmux.Capture(true));
    // "Köln" in columns 11 to 14 of screen row 2.
    for (int c = 10; c < 14; ++c) {
        EXPECT_EQ(cells[1][c].fg, AnsiOf(0)) << c;
        EXPECT_EQ(cells[1][c].bg, AnsiOf(7)) << c;
    }
    EXPECT_NE(cells[1][9].bg, AnsiOf(7));
    EXPECT_NE(cells[1][14].bg, AnsiOf(7));

    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("VIEWER 0")) << Screen(tmux);
    auto lines = tmux.Lines();
    EXPECT_TRUE(HasLine(lines, "Ohne Gegenstück in Codepage 437 und als ¿ geschrieben: 1 Zeichen")) << Screen(tmux);
    EXPECT_TRUE(HasLine(lines, "ENDE 0")) << Screen(tmux);
}

TEST(ConverterEndToEnd, EscInTheSourceFieldAbortsWithEndCode2) {
    REQUIRE_TMUX();
    TemporaryDirectory dir;
    TmuxSession tmux(InDirectory(dir, ShellQuote(Converter) + "; echo ENDE $?"));
    ASSERT_TRUE(tmux.WaitFor("Quelldatei      :")) << Screen(tmux);
    tmux.SendText("abc");
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("ENDE 2")) << Screen(tmux);
    auto lines = tmux.Lines();
    EXPECT_TRUE(HasLine(lines, "Redarudire: Vom Benutzer abgebrochen.")) << Screen(tmux);
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
    EXPECT_FALSE(Exists(dir / "BREVIKON.CFG"));
}

// Under GNU screen too, ESC in a field aborts at once: the Converter asks
// for no mouse reports there, for which screen would hold the ESC back.
TEST(ConverterEndToEnd, UnderGnuScreenEscInTheSourceFieldAbortsAtOnce) {
    REQUIRE_TMUX();
    REQUIRE_GNU_SCREEN();
    TemporaryDirectory dir;
    GnuScreen screen;
    TmuxSession tmux(screen.Command(InDirectory(dir, ShellQuote(Converter) + "; echo ENDE $?")));
    ASSERT_TRUE(tmux.WaitFor("Quelldatei      :")) << Screen(tmux);
    tmux.SendText("abc");
    ASSERT_TRUE(tmux.WaitFor("Quelldatei      : abc")) << Screen(tmux);
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("ENDE 2", 1500)) << Screen(tmux);
}

// A name pasted into the source field, as long as the field holds (51
// characters between the label and the window's frame), arrives whole: the
// file is found.
TEST(ConverterEndToEnd, PastedNameAsLongAsTheFieldArrivesWhole) {
    REQUIRE_TMUX();
    TemporaryDirectory dir;
    std::string name = "quelle-" + std::string(40, 'q') + ".txt";
    ASSERT_EQ(name.size(), 51u);
    std::ofstream(dir / name) << "Eine Zeile\r\n";
    TmuxSession tmux(InDirectory(dir, ShellQuote(Converter) + "; echo ENDE $?"));
    ASSERT_TRUE(tmux.WaitFor("Quelldatei      :")) << Screen(tmux);
    tmux.SendText(name);
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Zieldatei [.EXE]:")) << Screen(tmux);
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("ENDE 2")) << Screen(tmux);
}

TEST(ConverterEndToEnd, MissingSourceGivesTheFileErrorScreenAndEndCode1) {
    REQUIRE_TMUX();
    TemporaryDirectory dir;
    TmuxSession tmux(InDirectory(dir, ShellQuote(Converter) + " fehlt.txt; echo ENDE $?"));
    ASSERT_TRUE(tmux.WaitFor("ENDE 1")) << Screen(tmux);
    auto lines = tmux.Lines();
    EXPECT_TRUE(HasLine(lines, "Es trat ein Fehler bei der Bearbeitung der Quell-Datei auf!")) << Screen(tmux);
    EXPECT_TRUE(HasLine(lines, "Falscher Dateiname oder Datei konnte nicht geöffnet werden!")) << Screen(tmux);
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
}

TEST(ConverterEndToEnd, CopyWithOneByteChangedShowsTheIntegrityWarning) {
    REQUIRE_TMUX();
    TemporaryDirectory dir;
    std::string image = ReadFile(Converter);
    // A byte of a text that only the writing shows: a change in code that
    // runs before the check could crash instead.
    size_t text = image.find("Wandle TABs um");
    ASSERT_NE(text, std::string::npos);
    image[text + 1] ^= 0x20;
    WriteFile(dir / "brevikon", image);
    chmod((dir / "brevikon").c_str(), 0755);
    WriteFile(dir / "text.txt", "x\n");
    TmuxSession tmux(InDirectory(dir, "./brevikon text.txt out; echo ENDE $?"));
    ASSERT_TRUE(tmux.WaitFor("ENDE 3")) << Screen(tmux);
    auto lines = tmux.Lines();
    EXPECT_EQ(lines[0], "Warnung: Die Programmdatei von Brevikon ist beschädigt oder verändert!") << Screen(tmux);
    EXPECT_EQ(lines[1], "Aus Sicherheitsgründen wird das Programm nicht ausgeführt.") << Screen(tmux);
    EXPECT_EQ(lines[2], "Bitte eine unveränderte Kopie von Brevikon verwenden.") << Screen(tmux);
    EXPECT_FALSE(Exists(dir / "OUT.EXE"));
}


// Closing the terminal in the middle of a long conversion (tmux sends the
// pane's processes SIGHUP) leaves the directory as it was. Before that, the
// screen shows the summary and the line at work although the source is one
// endless line of sparse zeros.
TEST(ConverterEndToEnd, ClosingThePaneWhileWritingLeavesNothingBehind) {
    REQUIRE_TMUX();
    TemporaryDirectory dir;
    WriteFile(dir / "null.txt", "");
    WriteFile(dir / "ALT.EXE", "old target");
    std::vector<std::string> before = DirectoryNames(dir.Path());
    std::sort(before.begin(), before.end());
    TmuxSession tmux(InDirectory(dir, ShellQuote(Converter) + " null.txt alt"));
    ASSERT_TRUE(AnswerMarginAndColours(tmux)) << Screen(tmux);
    ASSERT_TRUE(tmux.WaitFor("Überschreiben")) << Screen(tmux);
    GrowingFile source(dir / "null.txt", false);  // the free space was checked before the margin's question
    tmux.SendKeys({"j"});
    ASSERT_TRUE(tmux.WaitFor("Bearbeite Zeile  : 1", 10000)) << Screen(tmux);
    EXPECT_NE(Screen(tmux).find("║  Zieldatei        : ALT.EXE  "), std::string::npos) << Screen(tmux);

    std::vector<pid_t> processes = tmux.PaneProcesses();
    tmux.Tmux({"kill-pane", "-t", "0"});
    for (int i = 0; i < 500; ++i) {
        bool alive = false;
        for (pid_t p : processes) alive |= kill(p, 0) == 0;
        if (!alive) break;
        usleep(10000);
    }
    std::vector<std::string> after = DirectoryNames(dir.Path());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadFile(dir / "ALT.EXE"), "old target");
}

// Two files whose names differ only in case, and a directory beside its
// twin: the dialogue converts what was typed, into the directory typed.
TEST(ConverterEndToEnd, CaseTwinsThroughTheDialogue) {
    REQUIRE_TMUX();
    TemporaryDirectory dir;
    WriteFile(dir / "notes.txt", "klein\r\n");
    WriteFile(dir / "NOTES.TXT", "GROSS\r\n");
    mkdir((dir / "Dir").c_str(), 0755);
    mkdir((dir / "DIR").c_str(), 0755);
    TmuxSession tmux(InDirectory(dir, ShellQuote(Converter) + "; echo ENDE $?"));
    ASSERT_TRUE(tmux.WaitFor("Quelldatei      :")) << Screen(tmux);
    tmux.SendText("notes.txt");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Zieldatei [.EXE]:")) << Screen(tmux);
    tmux.SendText("Dir/out");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(AnswerMarginAndColours(tmux)) << Screen(tmux);
    ASSERT_TRUE(tmux.WaitFor("ENDE 0")) << Screen(tmux);
    EXPECT_EQ(ReadFile(dir / "Dir/OUT.EXE").substr(13000), " klein\r\n\r\n--Ende--\r\n");
    EXPECT_TRUE(DirectoryNames(dir / "DIR").empty());
}
}  // namespace
