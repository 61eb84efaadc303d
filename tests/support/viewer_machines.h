// The machines and systems the Viewer is built for, and how a self-listing
// file made from each one's image is started here: directly on the machine
// the tests run on, under qemu-user (qemu-aarch64, qemu-x86_64) on the other
// Linux machine, under wine in a prefix of the build tree for Windows; DOS
// files run under DOSBox, which shows no terminal, so that of these cases
// only what file(1) says of them runs for DOS (the DOS Viewer's own cases,
// under DOSBox: tests/viewer/dos_viewer_test.cpp). The end-to-end tests of
// the image run once per machine from one table:
//
//   class Test : public ::testing::TestWithParam<const char*> {};
//   TEST_P(Test, Case) {
//       ViewerMachine m = ViewerMachineFor(GetParam());
//       REQUIRE_VIEWER_MACHINE(m);
//       REQUIRE_MACHINE_CAN(m, mouse);   // skips, saying why, where it cannot
//       ... m.image->bytes ... TmuxSession tmux(m.run + ShellQuote(path));
//       SendKey(tmux, m, "End");
//   }
//   INSTANTIATE_TEST_SUITE_P(Machines, Test, ::testing::ValuesIn(ViewerMachineNames), ViewerMachineTestName);
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tmux_session.h"
#include "viewer/viewer_image.h"

inline const char* const ViewerMachineNames[] = {"x86-64", "aarch64", "windows", "dos"};

// What a machine's files cannot do here, each with the reason; nullptr where
// they can.
struct ViewerMachineLimits {
    const char* mouse = nullptr;        // take the terminal's mouse reports
    const char* resize = nullptr;       // follow a change of the terminal's size while they run
    const char* suspend = nullptr;      // stop and go on under the shell's job control
    const char* gnuScreen = nullptr;    // run under GNU screen
    const char* redirectedInput = nullptr;  // read keys from the terminal while standard input is elsewhere
    const char* executeOnly = nullptr;  // run from a file that may be executed but not read
    const char* terminalBytes = nullptr;    // write their own bytes for the page to a pseudo-terminal
    const char* withoutProc = nullptr;      // run without /proc
    const char* failedWriteSaid = nullptr;  // say why a write of their text failed
};

struct ViewerMachine {
    const ViewerImage* image = nullptr;  // nullptr when the build made none for the machine
    std::string run;                     // the words in front of a file's path that start it here
    std::string missing;                 // why its files cannot run here; empty when they can
    ViewerMachineLimits limits;
    bool windows = false;           // a Windows program, run under wine
    std::string lineEnd = "\n";     // of the text it writes into a file or a pipe
    std::string corruptMessage;     // on standard error for a damaged file
    std::vector<std::string> fileSays;  // words of file(1) on its files
    // The terminal keeps what stood on it before the run (a second screen),
    // which wine's console in a terminal has not: it clears the screen.
    bool keepsScreen = true;
};

ViewerMachine ViewerMachineFor(const std::string& name);
// The qemu-user program that runs the machine's files (qemu-x86_64, qemu-aarch64).
std::string EmulatorFor(const std::string& name);

// The first statement of a test that runs a machine's files: skips the test,
// saying why, where they cannot run.
#define REQUIRE_VIEWER_MACHINE(m) \
    if (!(m).missing.empty()) GTEST_SKIP() << (m).missing
// Skips a test that needs what the machine's files cannot do here.
#define REQUIRE_MACHINE_CAN(m, what) \
    if ((m).limits.what) GTEST_SKIP() << (m).limits.what

// A key by tmux's name, in the form the machine's files understand: wine's
// console in a terminal knows Home and End only as ESC O H and ESC O F, not
// in the form tmux sends.
void SendKey(const TmuxSession& tmux, const ViewerMachine& machine, const std::string& key);

// "x86_64", "aarch64", "windows", "dos": the test names of the machines.
std::string ViewerMachineTestName(const ::testing::TestParamInfo<const char*>& info);
