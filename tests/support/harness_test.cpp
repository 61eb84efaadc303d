// The harness ends what a test started, also when the test fails half-way:
// a program left running in GNU screen when the test's tmux session is
// killed (screen detaches then), and a program on a pseudo-terminal of its
// own.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/file_contents.h"
#include "tests/support/gnu_screen.h"
#include "tests/support/pty_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

// Whether the process has gone within 15 seconds (screen takes about two to
// end the programs of a session it is told to quit).
bool Ends(pid_t pid) {
    for (int i = 0; i < 750; ++i) {
        if (kill(pid, 0) != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The process id that the program wrote into the file, once it is there.
pid_t WrittenPid(const std::string& path) {
    for (int i = 0; i < 250; ++i) {
        std::string text = ReadFile(path);
        if (!text.empty() && text.back() == '\n') return (pid_t)atoi(text.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

TEST(Harness, WhatRunsInGnuScreenEndsWithTheTest) {
    REQUIRE_TMUX();
    REQUIRE_GNU_SCREEN();
    TemporaryDirectory dir;
    pid_t pid;
    {
        GnuScreen screen;
        TmuxSession tmux(screen.Command("echo $$ > " + ShellQuote(dir / "pid") + "; exec sleep 600"));
        pid = WrittenPid(dir / "pid");
        ASSERT_GT(pid, 0) << tmux.Capture();
    }  // as at the end of a test that failed with the program still running
    EXPECT_TRUE(Ends(pid));
    if (kill(pid, 0) == 0) kill(pid, SIGKILL);
}

TEST(Harness, ProgramOnAPseudoTerminalEndsWithTheTest) {
    TemporaryDirectory dir;
    pid_t pid;
    {
        PtyProgram program({"/bin/sh", "-c", "echo $$ > " + ShellQuote(dir / "pid") + "; exec sleep 600"});
        pid = WrittenPid(dir / "pid");
        ASSERT_GT(pid, 0);
    }
    EXPECT_TRUE(Ends(pid));
    if (kill(pid, 0) == 0) kill(pid, SIGKILL);
}

}  // namespace
