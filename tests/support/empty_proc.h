// Runs without /proc, as build chroots and some containers have it: a shell
// line in a mount namespace of its own whose /proc is an empty file system.
// Making the namespace needs root (which CI has); tests skip elsewhere.
//
//   REQUIRE_EMPTY_PROC();
//   std::string out = RunShell(WithoutProc("./BRIEF.EXE | head -2"));
#pragma once
#include <string>

#include "tests/support/tmux_session.h"

inline std::string WithoutProc(const std::string& line) {
    return "unshare --mount --propagation private sh -c " +
           ShellQuote("mount -t tmpfs none /proc && ! test -e /proc/self && " + line);
}

inline bool EmptyProcAvailable() { return RunShell(WithoutProc("echo ja") + " 2>/dev/null") == "ja\n"; }

#define REQUIRE_EMPTY_PROC() \
    if (!EmptyProcAvailable()) GTEST_SKIP() << "no mount namespace with an empty /proc can be made here"
