// A real terminal for end-to-end tests: a detached tmux session running a
// command, with keys sent in and the screen read back.
//
// Every TmuxSession starts a tmux server of its own on a socket name unique
// to the test process and the session (tmux -L), so that tests running in
// parallel never meet, and the destructor kills that server (with whatever
// still runs in it). Panes stay after their command ends (remain-on-exit),
// so that a test can still read the last screen and the exit status.
//
// tmux may lose the last output of a pane whose command ends right after
// leaving the alternate screen; to read the screen a program leaves behind,
// keep the pane alive after it: "program; echo END $?; sleep 60".
//
// The command runs through /bin/sh -c in a pane of the given size, with
// NO_COLOR, COLORTERM and ESCDELAY removed from its environment and the
// variables of `environment` ("NAME=value") added; TERM is tmux's own
// ("screen"), LC_ALL is C.UTF-8.
//
//   TmuxSession tmux(BREVIKON_DEMO);       // the console demo, tests/support/console_demo.h
//   ASSERT_TRUE(tmux.WaitFor("Konsolentest"));
//   tmux.SendKeys({"F1"});                  // tmux key names: Enter, Escape, C-F10, M-], BSpace, ...
//   tmux.SendText("äb");                    // literal text, UTF-8
//   tmux.SendBytes("\x1b[<35;10;5M");       // raw bytes, as the terminal would send them
//   ASSERT_TRUE(tmux.WaitFor("Taste: [0 59]"));
//   auto lines = tmux.Lines();              // the screen as text, one string per row
//   auto cells = ParseCapture(tmux.Capture(true));  // with colours
//   tmux.Format("#{alternate_on}");         // any tmux format of the pane
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Whether tmux can be run at all (tests skip without it).
bool TmuxAvailable();
// The first statement of a test that needs tmux: skips the test without it.
#define REQUIRE_TMUX() \
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

class TmuxSession {
public:
    TmuxSession(const std::string& command, int columns = 80, int rows = 25,
                const std::vector<std::string>& environment = {});
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Keys by tmux's names, one argument each.
    void SendKeys(const std::vector<std::string>& keys) const;
    // Text typed literally.
    void SendText(const std::string& text) const;
    // Bytes as they are, any byte value.
    void SendBytes(const std::string& bytes) const;

    // The visible screen: capture-pane -p, with trailing blanks kept (-N);
    // with escapes, the SGR sequences of the cells' colours too (-e).
    std::string Capture(bool escapes = false) const;
    // The visible screen's rows without trailing blanks.
    std::vector<std::string> Lines() const;
    // Waits until the screen holds the text and has stopped changing; false
    // after the timeout.
    bool WaitFor(const std::string& text, int timeoutMs = 5000) const;
    // Waits until the screen no longer holds the text; false after the timeout.
    bool WaitUntilGone(const std::string& text, int timeoutMs = 5000) const;

    // A tmux format expanded for the pane, e.g. "#{cursor_x}", "#{alternate_on}".
    // (tmux fills in #{pane_dead_status} only some time after the pane died,
    // and not always: to see an exit status, run "command; echo END $?".)
    std::string Format(const std::string& format) const;
    // The pane's first process and every process below it.
    pid_t PanePid() const;
    std::vector<pid_t> PaneProcesses() const;
    // The size of the window.
    void Resize(int columns, int rows) const;

    // Any tmux command on this session's server; gives its standard output.
    std::string Tmux(const std::vector<std::string>& args) const;

private:
    std::string socket_, socketPath_;
};

// One cell of a capture with escapes.
struct CapturedCell {
    std::string glyph;  // UTF-8
    int fg = -1, bg = -1;  // 0 to 15 (ANSI order, 8 to 15 bright), 256 + 0xRRGGBB for 24-bit colour; -1 default
    bool bold = false, underline = false, blink = false, reverse = false, hidden = false;
};
// The cells of Capture(true), row by row; the SGR state carries over from
// row to row, as tmux writes it.
std::vector<std::vector<CapturedCell>> ParseCapture(const std::string& capture);

// Runs a shell command line (for checks outside tmux); gives its standard
// output and, through status, its exit status.
std::string RunShell(const std::string& commandLine, int* status = nullptr);
// A text as one shell word.
std::string ShellQuote(const std::string& text);
