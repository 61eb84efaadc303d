// The machines the Viewer is built for, and how a self-listing file made from
// each machine's image is started here: directly on the machine the tests
// run on, under qemu-user (qemu-aarch64, qemu-x86_64) on the other. The
// end-to-end tests of the image run once per machine from one table:
//
//   class Test : public ::testing::TestWithParam<const char*> {};
//   TEST_P(Test, Case) {
//       ViewerMachine m = ViewerMachineFor(GetParam());
//       REQUIRE_VIEWER_MACHINE(m);
//       ... m.image->bytes ... TmuxSession tmux(m.run + ShellQuote(path));
//   }
//   INSTANTIATE_TEST_SUITE_P(Machines, Test, ::testing::ValuesIn(ViewerMachineNames), ViewerMachineTestName);
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "viewer/viewer_image.h"

inline const char* const ViewerMachineNames[] = {"x86-64", "aarch64"};

struct ViewerMachine {
    const ViewerImage* image;  // nullptr when the build made none for the machine
    std::string run;           // the words in front of a file's path that start it here
    bool emulated;             // started under qemu-user
    std::string missing;       // why its files cannot run here; empty when they can
};

ViewerMachine ViewerMachineFor(const std::string& name);
// The qemu-user program that runs the machine's files (qemu-x86_64, qemu-aarch64).
std::string EmulatorFor(const std::string& name);

// The first statement of a test that runs a machine's files: skips the test,
// saying why, where they cannot run.
#define REQUIRE_VIEWER_MACHINE(m) \
    if (!(m).missing.empty()) GTEST_SKIP() << (m).missing

// "x86_64", "aarch64": the test names of the machines.
std::string ViewerMachineTestName(const ::testing::TestParamInfo<const char*>& info);
