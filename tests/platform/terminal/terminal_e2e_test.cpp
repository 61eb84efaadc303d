// The terminal backend on real terminals: the console demo and the probe
// programs under tmux and on a pseudo-terminal, compared with what the
// memory backend gives for the same program.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/memory_backend.h"
#include "tests/support/ansi_colour.h"
#include "tests/support/console_demo.h"
#include "tests/support/pty_program.h"
#include "tests/support/tmux_session.h"

namespace {

// Both macros have to be string literals defined when this file is compiled. The tests put the two
// programs into shell command lines or start them directly on a pseudo-terminal.
const std::string Demo = BREVIKON_DEMO;
const std::string Probe = BREVIKON_PROBE;

// The first process of the pane with this name (as /proc/<pid>/comm gives it).
pid_t FindProcess(const TmuxSession& tmux, const std::string& name) {
    // The kernel cuts the name in comm to 15 characters, so a longer one would never match.
    // "brevikon-demo" has 13.
    for (pid_t pid : tmux.PaneProcesses()) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string text;
        std::getline(comm, text);
        if (text == name) return pid;
    }
    // Callers must check for 0 before they send a signal, as kill(0, ...) would reach the test's
    // own process group.
    return 0;
}

TEST(TerminalEndToEnd, DemoPageOnTheTerminalIsThePageOfTheMemoryBackend) {
    REQUIRE_TMUX();
    TmuxSession tmux(Demo);
    // Each step waits for its effect on the screen before the next key goes out, so the capture is
    // taken from a page that already shows F1.
    ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
    tmux.SendKeys({"a"});
    ASSERT_TRUE(tmux.WaitFor("Taste: [97]"));
    tmux.SendKeys({"F1"});
    ASSERT_TRUE(tmux.WaitFor("Taste: [0 59]"));
    auto cells = ParseCapture(tmux.Capture(true));

    memory::Reset();
    memory::SetMousePresent(true);  // as on a terminal
    // The same two keys as above: a with its scan code 1E, then F1, whose extended code is 59.
    memory::Key('a', 0x1E);
    memory::Extended(59);
    auto end = memory::Run(ConsoleDemo);
    // The run ended because the keys ran out, not because the program finished, so the memory page
    // stands where the terminal's does.
    ASSERT_TRUE(end.inputExhausted);

    ASSERT_GE(cells.size(), 25u);
    for (int row = 1; row <= 25; ++row) {
        const auto& shown = cells[row - 1];
        // The width is checked first, because the loop below indexes 80 cells without looking.
        ASSERT_EQ(shown.size(), 80u) << "row " << row;
        std::string text;
        for (const auto& cell : shown) text += cell.glyph;
        EXPECT_EQ(text, memory::RowText(row)) << "row " << row;
        auto attributes = memory::RowAttributes(row);
        for (int column = 0; column < 80; ++column) {
            uint8_t a = attributes[column];
            const auto& cell = shown[column];
            // The low four bits of the attribute are the foreground, the next three the
            // background, and the top bit is blink: 1Eh is colour 14 on colour 1, steady. AnsiOf
            // turns the PC colour number into the terminal's. ASSERT stops at the first wrong
            // cell, as a shifted page could otherwise report 2000 of them.
            ASSERT_EQ(cell.fg, AnsiOf(a & 15)) << "row " << row << " column " << column + 1;
            ASSERT_EQ(cell.bg, AnsiOf(a >> 4 & 7)) << "row " << row << " column " << column + 1;
            ASSERT_EQ(cell.blink, (a & 0x80) != 0) << "row " << row << " column " << column + 1;
        }
    }
    // The glyphs of the control codes, drawn from the cells.
    EXPECT_NE(memory::RowText(3).find("☺ ☻ ♥"), std::string::npos);
    // Alternate screen on, mouse motion reported, and reports in the SGR form.
    EXPECT_EQ(tmux.Format("#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}"), "1 1 1");
}

TEST(TerminalEndToEnd, KeysComeBackAsTheirDosCodes) {
    REQUIRE_TMUX();
    // The echo puts the exit status on the screen, and the sleep keeps the pane open so that it
    // can still be captured after the demo has ended.
    TmuxSession tmux(Demo + "; echo ENDE $?; sleep 60");
    ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
    // The keys are tmux key names or, if literal, text sent as it is. The demo shows a character
    // as [code] and an extended key as [0 scan code] in decimal: F1 is scan code 3B, hence [0 59].
    struct Case {
        std::vector<std::string> keys;
        bool literal;
        const char* shown;
    } cases[] = {
        {{"a"}, false, "[97]"},       {{"A"}, false, "[65]"},        {{"F1"}, false, "[0 59]"},
        {{"F10"}, false, "[0 68]"},   {{"F11"}, false, "[0 133]"},   {{"F12"}, false, "[0 134]"},
        {{"C-F10"}, false, "[0 103]"}, {{"S-F1"}, false, "[0 84]"},  {{"M-F1"}, false, "[0 104]"},
        {{"M-]"}, false, "[0 27]"},   {{"M-a"}, false, "[0 30]"},    {{"Up"}, false, "[0 72]"},
        {{"Down"}, false, "[0 80]"},  {{"Left"}, false, "[0 75]"},   {{"Right"}, false, "[0 77]"},
        {{"Home"}, false, "[0 71]"},  {{"End"}, false, "[0 79]"},    {{"PPage"}, false, "[0 73]"},
        {{"NPage"}, false, "[0 81]"}, {{"IC"}, false, "[0 82]"},     {{"DC"}, false, "[0 83]"},
        {{"C-Left"}, false, "[0 115]"}, {{"Enter"}, false, "[13]"}, {{"BSpace"}, false, "[8]"},
        {{"Tab"}, false, "[9]"},      {{"BTab"}, false, "[0 15]"},   {{"ä"}, true, "[132]"},
        {{"ß"}, true, "[225]"},       {{"Ü"}, true, "[154]"},
    };
    // No two neighbouring rows expect the same text. If they did, the second would pass on what
    // the first had left on the screen.
    for (const auto& c : cases) {
        if (c.literal)
            tmux.SendText(c.keys[0]);
        else
            tmux.SendKeys(c.keys);
        EXPECT_TRUE(tmux.WaitFor(std::string("Taste: ") + c.shown, 3000)) << c.keys[0] << "\n" << tmux.Capture();
    }
    // ESC alone (told from a sequence by its delay) ends the demo, which
    // leaves its last line on the normal screen.
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("ENDE 0")) << tmux.Capture();
    // The first row of the main screen holds the demo's farewell and the second the shell's, so
    // nothing of the page came along.
    EXPECT_EQ(tmux.Lines()[0], "Konsolentest beendet.");
    EXPECT_EQ(tmux.Lines()[1], "ENDE 0");
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
}

TEST(TerminalEndToEnd, MouseReportsMoveTheCountersAndButtons) {
    REQUIRE_TMUX();
    TmuxSession tmux(Demo);
    ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
    tmux.SendBytes("\x1b[<35;10;5M");  // the first report only places the pointer
    // From 10;5 to 12;4 is two columns and one row up. The counters show 16 and -8, which makes 8
    // units for a cell in either direction.
    tmux.SendBytes("\x1b[<35;12;4M");  // two cells right, one up
    ASSERT_TRUE(tmux.WaitFor("H:     16 V:     -8")) << tmux.Capture();
    // A wheel row counts the same 8 units as a row of movement, so V goes from -8 back to 0.
    tmux.SendBytes("\x1b[<65;12;4M");  // wheel down: one row
    ASSERT_TRUE(tmux.WaitFor("H:     16 V:      0")) << tmux.Capture();
    tmux.SendBytes("\x1b[<0;12;4M");
    ASSERT_TRUE(tmux.WaitFor("Tasten: 1")) << tmux.Capture();
    tmux.SendBytes("\x1b[<2;12;4M");
    ASSERT_TRUE(tmux.WaitFor("Tasten: 3")) << tmux.Capture();
    // Both releases go out in one write, so the program has to take two reports from a single
    // piece of input.
    tmux.SendBytes("\x1b[<0;12;4m\x1b[<2;12;4m");
    ASSERT_TRUE(tmux.WaitFor("Tasten: 0")) << tmux.Capture();
}

// Ctrl-C typed as a key ends the demo with its own code 255. A SIGINT sent from outside is a
// different case, tested below, and shows as 130.
TEST(TerminalEndToEnd, BreakKeyEndsTheDemoWithCode255) {
    REQUIRE_TMUX();
    TmuxSession tmux(Demo + "; echo ENDE $?; sleep 60");
    ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
    tmux.SendKeys({"C-c"});
    ASSERT_TRUE(tmux.WaitFor("ENDE 255")) << tmux.Capture();
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
}

// The terminal as `stty -a` shows it after the program, on the main screen.
void ExpectRestoredAfter(int signalNumber) {
    // The core limit of 0 keeps signals such as SIGQUIT and SIGSEGV from leaving core files. stty
    // runs in the same pane after the demo, so it reports the state the demo left behind.
    TmuxSession tmux("ulimit -c 0; " + Demo + "; echo ENDE $?; stty -a; sleep 30");
    ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
    ASSERT_EQ(tmux.Format("#{alternate_on}"), "1");
    pid_t demo = FindProcess(tmux, "brevikon-demo");
    ASSERT_GT(demo, 0);
    kill(demo, signalNumber);
    // A shell reports a program ended by a signal as 128 plus its number, 143 for SIGTERM.
    // Restoring the terminal must not turn the death by signal into an ordinary exit.
    ASSERT_TRUE(tmux.WaitFor("ENDE " + std::to_string(128 + signalNumber))) << tmux.Capture();
    // ENDE appears before stty has written anything, so its output needs a wait of its own.
    ASSERT_TRUE(tmux.WaitFor("min = 1")) << tmux.Capture();
    // The blank in front and the newlines made into blanks leave every word between two blanks. A
    // search for " echo " then cannot hit "echoe" or "-echo", even at the edge of a row.
    std::string screen = " ";
    screen += tmux.Capture();
    std::replace(screen.begin(), screen.end(), '\n', ' ');
    for (const char* flag : {"icanon", "echo", "isig", "icrnl", "ixon", "iexten", "opost"}) {
        EXPECT_NE(screen.find(std::string(" ") + flag + " "), std::string::npos) << flag << " is off\n" << screen;
        EXPECT_EQ(screen.find(std::string(" -") + flag + " "), std::string::npos) << flag << " is off\n" << screen;
    }
    // Main screen, cursor visible, and both mouse modes off.
    EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"), "0 1 0 0");
}

TEST(TerminalEndToEnd, SigtermRestoresTheTerminal) {
    REQUIRE_TMUX();
    ExpectRestoredAfter(SIGTERM);
}
TEST(TerminalEndToEnd, SighupRestoresTheTerminal) {
    REQUIRE_TMUX();
    ExpectRestoredAfter(SIGHUP);
}
TEST(TerminalEndToEnd, InterruptAndQuitRestoreTheTerminal) {
    REQUIRE_TMUX();
    ExpectRestoredAfter(SIGINT);
    ExpectRestoredAfter(SIGQUIT);
}
// The signal comes from kill and not from a real memory fault, but the handling has to restore the
// terminal just the same. The expected status is 139.
TEST(TerminalEndToEnd, FatalSignalRestoresTheTerminal) {
    REQUIRE_TMUX();
    ExpectRestoredAfter(SIGSEGV);
}

// Every other signal whose default action ends the process, a real-time
// signal among them.
class EndingSignal : public ::testing::TestWithParam<int> {};
TEST_P(EndingSignal, RestoresTheTerminal) {
    REQUIRE_TMUX();
    ExpectRestoredAfter(GetParam());
}
// Each signal becomes a test of its own, so one that fails does not hide the others. The C library
// works out SIGRTMIN and SIGRTMAX at run time, since it keeps some real-time signals for itself.
INSTANTIATE_TEST_SUITE_P(TerminalEndToEnd, EndingSignal,
                         ::testing::Values(SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT,
                                           SIGXCPU, SIGRTMIN + 4, SIGRTMAX));

// Suspended (kill -TSTP, as the job control of a shell sees it), the
// terminal is the shell's; after fg the page is whole again and keys work.
TEST(TerminalEndToEnd, SuspendGivesTheTerminalBackAndContinueTakesItAgain) {
    REQUIRE_TMUX();
    // An interactive bash is needed for job control: it prints "Stopped" and knows fg. Its
    // start-up files are left out so that a user's own settings cannot change the screen.
    TmuxSession tmux("exec bash --norc --noprofile -i");
    tmux.SendText(ShellQuote(Demo) + "\n");
    ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
    tmux.SendKeys({"a"});
    ASSERT_TRUE(tmux.WaitFor("Taste: [97]")) << tmux.Capture();
    pid_t demo = FindProcess(tmux, "brevikon-demo");
    ASSERT_GT(demo, 0);
    kill(demo, SIGTSTP);
    ASSERT_TRUE(tmux.WaitFor("Stopped")) << tmux.Capture();
    // While the demo is stopped the terminal has to look as it does after the demo ends: main
    // screen, cursor on, mouse off.
    EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"), "0 1 0 0");
    // Puts each word of stty's output on a line, keeps only exact matches and joins them again. A
    // mode that is off would show as -icanon or -echo. The typed command has "-e" between the two
    // words, so it cannot satisfy the wait below by itself.
    tmux.SendText("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo -e -icanon -e -echo | tr '\\n' ' '\n");
    ASSERT_TRUE(tmux.WaitFor("icanon echo")) << tmux.Capture();

    tmux.SendText("fg\n");
    ASSERT_TRUE(tmux.WaitFor("Brevikon Konsolentest")) << tmux.Capture();
    EXPECT_EQ(tmux.Format("#{alternate_on} #{mouse_any_flag}"), "1 1");
    auto lines = tmux.Lines();
    ASSERT_EQ(lines.size(), 25u);
    // The frame characters take three bytes each in UTF-8, so substr(0, 3) is the first cell of
    // the row.
    EXPECT_EQ(lines[0].substr(0, 3), "╔");
    EXPECT_EQ(lines[24].substr(0, 3), "╚");
    EXPECT_EQ(tmux.Capture().find("Stopped"), std::string::npos);  // the page was drawn whole
    // A key without Enter shows that the terminal is delivering single keys again after fg.
    tmux.SendKeys({"b"});
    ASSERT_TRUE(tmux.WaitFor("Taste: [98]")) << tmux.Capture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Konsolentest beendet.")) << tmux.Capture();
}

// Another program writes to the terminal and scrolls it; Ctrl-L draws the
// whole page again and still reaches the program as code 12.
TEST(TerminalEndToEnd, CtrlLRepairsTheScreen) {
    REQUIRE_TMUX();
    TmuxSession tmux(Demo);
    ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
    // Written straight to the terminal device of the pane, so the demo knows nothing of it. The
    // line feeds at the end scroll the page out of place.
    std::ofstream(tmux.Format("#{pane_tty}")) << "\r\nFremde Ausgabe\r\n\n\n" << std::flush;
    ASSERT_TRUE(tmux.WaitFor("Fremde Ausgabe")) << tmux.Capture();
    tmux.SendKeys({"C-l"});
    ASSERT_TRUE(tmux.WaitFor("Taste: [12]")) << tmux.Capture();
    // The key has reached the program by now, and the foreign text must already be gone: the
    // redraw comes before the key is handed on.
    EXPECT_EQ(tmux.Capture().find("Fremde Ausgabe"), std::string::npos) << tmux.Capture();
    auto lines = tmux.Lines();
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0].substr(0, 3), "╔");
    EXPECT_EQ(lines[24].substr(0, 3), "╚");
}

// A terminal narrower than the one-row request gets it a word to a row.
TEST(TerminalEndToEnd, RequestInANarrowTerminalCutsNoWord) {
    REQUIRE_TMUX();
    // The request in one row takes 61 columns. It fits the 70 of the other small-terminal test but
    // not these 40.
    TmuxSession tmux(Demo, 40, 20);
    ASSERT_TRUE(tmux.WaitFor("vergrößern.")) << tmux.Capture();
    auto lines = tmux.Lines();
    // The size is held together by no-break spaces (U+00A0), so it counts as a single word and
    // stays in one row.
    std::vector<std::string> expected{"Bitte", "das", "Terminal", "auf", "mindestens", "80\u00A0×\u00A024", "Zeichen",
                                      "vergrößern."};
    // Drops the rows below the request. Should there be too few, empty ones are added, and the
    // comparison fails with both lists shown.
    lines.resize(expected.size());
    EXPECT_EQ(lines, expected);
}

// Without an alternate screen the way out clears the page: the rows written
// at the end stand at the top, and the prompt follows them.
TEST(TerminalEndToEnd, WithoutAnAlternateScreenTheEndLeavesACleanScreen) {
    REQUIRE_TMUX();
    TmuxSession tmux("PS1='> ' exec sh");
    // Set before the demo starts, so that tmux ignores its request for the alternate screen and
    // the page is drawn over the main one.
    tmux.Tmux({"set-option", "-g", "-w", "alternate-screen", "off"});
    tmux.SendText("echo vorher; " + ShellQuote(Demo) + "; echo ENDE $?\n");
    ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("ENDE 0")) << tmux.Capture();
    auto lines = tmux.Lines();
    ASSERT_GE(lines.size(), 3u) << tmux.Capture();
    // The row "vorher" and the typed command stood above this at first. The farewell in the top
    // row shows that the screen was cleared.
    EXPECT_EQ(lines[0], "Konsolentest beendet.");
    EXPECT_EQ(lines[1], "ENDE 0");
    EXPECT_EQ(lines[2], ">");
    for (size_t i = 3; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << i;
}

TEST(TerminalEndToEnd, EscapeBytesInCellsCannotChangeTheTerminal) {
    REQUIRE_TMUX();
    TmuxSession tmux(Probe + " escape; echo ENDE $?; sleep 60");
    ASSERT_TRUE(tmux.WaitFor("Probe bereit"));
    // Read while the probe is still running, after its page has been drawn, so a title set by the
    // cell contents would show.
    std::string title = tmux.Format("#{pane_title}");
    auto lines = tmux.Lines();
    // The control bytes have to appear as their code page 437 glyphs, ESC as an arrow and BEL as a
    // dot. What follows them is then plain text and no command.
    EXPECT_EQ(lines[0], "←]2;HACKED•title");
    EXPECT_EQ(lines[1], "←[2J←[31mred←[0m");
    EXPECT_EQ(lines[2], "←[?1049l←c←[5n♪◙◘⌂");
    EXPECT_EQ(title.find("HACKED"), std::string::npos);
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
    // This row contains "[31m". Had the terminal obeyed it, the cells after it would have turned
    // red instead of keeping colour 7.
    for (const auto& cell : ParseCapture(tmux.Capture(true))[1]) EXPECT_EQ(cell.fg, 7) << "a cell turned red";
    tmux.SendKeys({"x"});
    ASSERT_TRUE(tmux.WaitFor("ENDE 0")) << tmux.Capture();
}

TEST(TerminalEndToEnd, SmallTerminalGetsARequestUntilItFits) {
    REQUIRE_TMUX();
    TmuxSession tmux(Demo, 70, 20);
    ASSERT_TRUE(tmux.WaitFor("Bitte das Terminal auf mindestens 80\u00A0×\u00A024 Zeichen vergrößern.")) << tmux.Capture();
    // The program has to notice the new size by itself: no key is sent between the request and the
    // page.
    tmux.Resize(100, 30);  // larger than the page: drawn at the top left
    ASSERT_TRUE(tmux.WaitFor("Brevikon Konsolentest")) << tmux.Capture();
    auto lines = tmux.Lines();
    EXPECT_EQ(lines[0].substr(0, 3), "╔");
    // The page has 25 rows, so the 26th row of the larger terminal stays empty.
    EXPECT_EQ(lines[25], "");
    EXPECT_EQ(tmux.Capture().find("Bitte"), std::string::npos);
}

TEST(TerminalEndToEnd, MonochromeWhenNoColourIsAsked) {
    REQUIRE_TMUX();
    TmuxSession tmux(Demo, 80, 25, {"NO_COLOR=1"});
    ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
    // Without colours only reverse and bold are left to carry the attributes. Both have to turn up
    // somewhere on the page, or it would have lost its emphasis too.
    bool reverse = false, bright = false;
    for (const auto& row : ParseCapture(tmux.Capture(true))) {
        for (const auto& cell : row) {
            ASSERT_EQ(cell.fg, -1);
            ASSERT_EQ(cell.bg, -1);
            reverse |= cell.reverse;
            bright |= cell.bold;
        }
    }
    EXPECT_TRUE(reverse);  // the title, 70h
    EXPECT_TRUE(bright);   // the glyphs, 0Fh
}

TEST(TerminalEndToEnd, ExactVgaColoursForTruecolourTerminals) {
    REQUIRE_TMUX();
    TmuxSession tmux(Demo, 80, 25, {"COLORTERM=truecolor"});
    ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
    auto cells = ParseCapture(tmux.Capture(true));
    // An exact colour is kept as 256 plus its RGB value, which sets it apart from the palette
    // numbers 0 to 255. A cell drawn with palette green would fail here.
    EXPECT_EQ(cells[0][0].fg, 256 + 0x55FF55);  // the frame: light green
    EXPECT_EQ(cells[0][0].bg, 256 + 0x000000);
    EXPECT_EQ(cells[12][20].fg, 256 + 0xAA5500);  // colour 6 of the colour row: brown
}

TEST(TerminalEndToEnd, ProgramThatOnlyPrintsNeverSwitchesScreens) {
    // A program that writes lines and reads no key has no use for the page. Neither the alternate
    // screen nor the mouse may be switched on, and its exit code 3 must come through.
    auto run = RunOnPty({Probe, "print"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.output.find("\x1b[?1049h"), std::string::npos);
    EXPECT_EQ(run.output.find("\x1b[?1003"), std::string::npos);
    EXPECT_NE(run.output.find("Hallo Welt\r\n"), std::string::npos) << run.output;
}

TEST(TerminalEndToEnd, TerminalTypeDecidesTheColoursOfWhatStaysOnTheScreen) {
    // The attribute is 1Eh, yellow on blue. In the palette form that is 93 on 44, since blue is 1
    // on the PC but 4 in ANSI; in the exact form it is FFFF55 on 0000AA, written in decimal. After
    // the word the colours are reset, so that the rest of the line is normal.
    const std::string palette = "\x1b[0;93;44mFarbe\x1b[0m normal\r\n";
    const std::string exact = "\x1b[0;38;2;255;255;85;48;2;0;0;170mFarbe\x1b[0m normal\r\n";
    const std::string mono = "\x1b[0;1mFarbe\x1b[0m normal\r\n";  // 1Eh on a monochrome screen: bright
    // The second member refers to one of the three strings above, which have to outlive the table.
    struct Case {
        std::vector<std::string> environment;
        const std::string& shown;
    } cases[] = {
        {{"TERM=xterm-256color"}, palette},
        {{"TERM=screen"}, palette},
        {{"TERM=xterm", "NO_COLOR="}, palette},  // empty: no effect
        {{"TERM=xterm", "COLORTERM=truecolor"}, exact},
        {{"TERM=xterm", "COLORTERM=24bit"}, exact},
        {{"TERM=xterm", "NO_COLOR=1"}, mono},
        {{"TERM=xterm", "NO_COLOR=1", "COLORTERM=truecolor"}, mono},
        {{"TERM=dumb"}, mono},
        {{"TERM=vt100"}, mono},
        {{"TERM=vt220"}, mono},
        {{"TERM=linux-m"}, mono},
        {{"TERM=xterm-mono"}, mono},
        {{}, mono},  // no TERM at all
    };
    for (const auto& c : cases) {
        // The environment is part of each case. NO_COLOR with a value beats COLORTERM, and a
        // terminal type that is missing or known to have no colours gives the monochrome form.
        auto run = RunOnPty({Probe, "colour"}, "", c.environment);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, c.shown) << (c.environment.empty() ? "" : c.environment.back());
    }
    // Into a file the text goes plain.
    int status = -1;
    // RunShell catches the output, so the program does not write to a terminal: no escape
    // sequences, and a plain line feed at the end.
    EXPECT_EQ(RunShell(ShellQuote(Probe) + " colour < /dev/null", &status), "Farbe normal\n");
    EXPECT_EQ(status, 0);
}

TEST(TerminalEndToEnd, LongToneRingsTheBellOnceAndClicksStaySilent) {
    auto count = [](const std::string& s) { return std::count(s.begin(), s.end(), '\a'); };
    // The two lengths lie on either side of the limit between a click and a tone. The test does
    // not fix where exactly that limit is.
    auto tone = RunOnPty({Probe, "tone", "150"});
    EXPECT_EQ(tone.status, 0);
    EXPECT_EQ(count(tone.output), 1);
    auto click = RunOnPty({Probe, "tone", "30"});
    EXPECT_EQ(click.status, 0);
    EXPECT_EQ(count(click.output), 0);
}

TEST(TerminalEndToEnd, KeyAwaitedOnAPtyTakesTheTerminalAndGivesItBack) {
    auto run = RunOnPty({Probe, "wait"}, "q");
    EXPECT_EQ(run.status, 0);
    size_t on = run.output.find("\x1b[?1049h");
    size_t off = run.output.find("\x1b[?1049l");
    ASSERT_NE(on, std::string::npos);
    ASSERT_NE(off, std::string::npos);
    EXPECT_LT(on, off);
    EXPECT_NE(run.output.find("\x1b[?1003;1006h"), std::string::npos);
    // Searched from the switch-on, so that the mouse is seen to be turned off after the page was
    // taken and not merely before it.
    EXPECT_NE(run.output.find("\x1b[?1003;1006l", on), std::string::npos);
    // After the main screen is back, the page's text stays above the prompt.
    EXPECT_NE(run.output.find("Warte auf eine Taste\r\n", off), std::string::npos) << run.output;
}

// The terminal's set-up (mouse reports, the alternate screen, no wrap) goes
// out in the write of the first drawing: the program's first write.
TEST(TerminalEndToEnd, FirstDrawingTakesTheScreenInTheSameWrite) {
    // The shell prints the path of strace if there is one, so empty output means that it is
    // missing. The test is then skipped and does not fail.
    if (RunShell("command -v strace").empty()) GTEST_SKIP() << "strace is not installed";
    std::string trace = testing::TempDir() + "first_drawing.strace";
    // Only write calls are traced, and the large string limit keeps strace from cutting the text
    // short, which would hide the page behind the set-up.
    auto run = RunOnPty({"strace", "-o", trace, "-e", "trace=write", "-s", "100000", Probe, "wait"}, "q");
    EXPECT_EQ(run.status, 0);
    std::ifstream in(trace);
    std::string first;  // strace shows ESC as \33
    std::getline(in, first);
    // rfind from position 0 can only match at the very start, so the line has to begin with this
    // write. The order is mouse reports, alternate screen, no wrap, plain attributes, clear.
    EXPECT_EQ(first.rfind("write(1, \"\\33[?1003;1006h\\33[?1049h\\33[?7l\\33[0m\\33[2J", 0), 0u) << first;
    // strace gives each call a line, so finding the text of the page here proves that it went out
    // in the same write.
    EXPECT_NE(first.find("Warte auf eine Taste"), std::string::npos) << first;
}

TEST(TerminalEndToEnd, KeysFromAPipeAreDecodedAndItsEndIsTheBreakKey) {
    int status = -1;
    // Three keys without a terminal: a, Up and Ctrl-F10, which the demo lists as 97, 0 72 and 0
    // 103. The last one shows that a sequence with parameters is decoded from a pipe as well.
    std::string out = RunShell("printf 'a\\033[A\\033[21;5~' | " + ShellQuote(Demo), &status);
    EXPECT_EQ(status, 255);  // the input ended: break
    EXPECT_NE(out.find("Taste: [0 103]"), std::string::npos) << out;
    EXPECT_NE(out.find("Code 97"), std::string::npos) << out;
    EXPECT_NE(out.find("Code 0 72"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "output into a pipe has no colours";
    // Trailing blanks are gone from every row.
    EXPECT_EQ(out.find(" \n"), std::string::npos) << out;
}

}  // namespace
