// GNU screen in a test's terminal, ended with the test. When its terminal
// closes (the tmux session of the test is killed), screen detaches instead
// of ending, and what runs in it would run on; so each GnuScreen has a
// socket directory and a session name of its own, and its destructor quits
// exactly that session (screen -X quit), ending everything in it, also when
// the test failed.
//
//   GnuScreen screen;
//   TmuxSession tmux(screen.Command("./BRIEF.EXE; echo ENDE $?"));
#pragma once
#include <unistd.h>

#include <atomic>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

inline bool GnuScreenAvailable() { return !RunShell("command -v screen").empty(); }
#define REQUIRE_GNU_SCREEN() \
    if (!GnuScreenAvailable()) GTEST_SKIP() << "GNU screen is not installed"

class GnuScreen {
public:
    GnuScreen() {
        static std::atomic<int> counter{0};
        name_ = "brevikon-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    }
    ~GnuScreen() { RunShell(Prefix() + " -X quit >/dev/null 2>&1"); }
    GnuScreen(const GnuScreen&) = delete;
    GnuScreen& operator=(const GnuScreen&) = delete;

    // The shell line that runs `line` (through /bin/sh) in this screen.
    std::string Command(const std::string& line) const {
        return Prefix() + " -c /dev/null sh -c " + ShellQuote(line);
    }

private:
    // screen keeps its sockets in SCREENDIR, which must be a directory of
    // mode 700 (as mkdtemp makes it).
    std::string Prefix() const { return "SCREENDIR=" + ShellQuote(sockets_.Path()) + " screen -S " + name_; }

    TemporaryDirectory sockets_{"screen"};
    std::string name_;
};
