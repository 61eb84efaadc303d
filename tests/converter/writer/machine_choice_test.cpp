// The machine whose Viewer a written file carries: the Converter's own by
// default, another with --arch, and a clear refusal of a machine it does
// not know or does not carry.
#include <gtest/gtest.h>

#include <string>

#include "converter/batch/command_line.h"
#include "tests/converter/converter_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_machines.h"
#include "viewer/viewer_image.h"

namespace {

using converter_test::WriteFile;

TEST(MachineChoice, NamesAsTheSystemsGiveThem) {
    struct Case {
        const char* name;
        const char* machine;
    } cases[] = {{"x86-64", "x86-64"}, {"x86_64", "x86-64"}, {"AMD64", "x86-64"},  {"aarch64", "aarch64"},
                 {"arm64", "aarch64"},  {"windows", "windows"}, {"Win64", "windows"}, {"win32", ""},
                 {"dos", "dos"},        {"DOS", "dos"},         {"msdos", ""},
                 {"arm", ""},           {"", ""},              {"x86", ""}};
    for (const Case& c : cases) EXPECT_EQ(MachineByName(c.name), c.machine) << c.name;
}

TEST(MachineChoice, UnknownMachineIsAUsageError) {
    char program[] = "brevikon", arch[] = "--arch=sparc", source[] = "a.txt";
    char* argv[] = {program, arch, source, nullptr};
    Command command = ParseCommandLine(3, argv);
    EXPECT_EQ(command.kind, CommandKind::UsageError);
    EXPECT_EQ(command.problem, "unbekannte Maschine »sparc« (bekannt: x86-64, aarch64, windows, dos)");
}

class WrittenMachine : public ::testing::TestWithParam<const char*> {};

// The real Converter in batch mode writes each machine's image at the start
// of the file, and the file runs there (the parameter notice).
TEST_P(WrittenMachine, FileCarriesTheChosenViewerAndRuns) {
    ViewerMachine machine = ViewerMachineFor(GetParam());
    REQUIRE_VIEWER_MACHINE(machine);
    TemporaryDirectory dir;
    std::string source = dir / "brief.txt", target = dir / "BRIEF";
    WriteFile(source, "Hallo\r\n");
    int status = -1;
    RunShell(std::string(BREVIKON_PROGRAM) + " -q --arch=" + GetParam() + " -o " + ShellQuote(target) + " " +
                 ShellQuote(source),
             &status);
    ASSERT_EQ(status, 0);
    std::string written = ReadFile(target);
    ASSERT_GT(written.size(), machine.image->size);
    EXPECT_EQ(written.substr(0, machine.image->size), std::string((const char*)machine.image->bytes, machine.image->size));
    std::string out = RunShell(machine.run + ShellQuote(target) + " x", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Datei wurde mit BREVIKON erstellt."), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Machines, WrittenMachine, ::testing::ValuesIn(ViewerMachineNames), ViewerMachineTestName);

// For DOS a target without -o is NAME.EXE, which DOS starts as HANDBUCH,
// and it carries the DOS image.
TEST(MachineChoice, DosTargetIsNamedExeAndCarriesTheDosViewer) {
    const ViewerImage* dos = ViewerMachineFor("dos").image;
    if (!dos) GTEST_SKIP() << ViewerMachineFor("dos").missing;
    TemporaryDirectory dir;
    WriteFile(dir / "handbuch.txt", "Hallo\r\n");
    int status = -1;
    RunShell("cd " + ShellQuote(dir.Path()) + " && " + BREVIKON_PROGRAM + " -q --arch=dos handbuch.txt", &status);
    ASSERT_EQ(status, 0);
    std::string written = ReadFile(dir / "HANDBUCH.EXE");
    EXPECT_EQ(written.substr(0, dos->size), std::string((const char*)dos->bytes, dos->size));
}

TEST(MachineChoice, WithoutTheOptionTheFileCarriesThisMachinesViewer) {
    TemporaryDirectory dir;
    std::string source = dir / "brief.txt", target = dir / "BRIEF";
    WriteFile(source, "Hallo\r\n");
    int status = -1;
    RunShell(std::string(BREVIKON_PROGRAM) + " -q -o " + ShellQuote(target) + " " + ShellQuote(source), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(target).substr(0, ViewerImages[0]->size),
              std::string((const char*)ViewerImages[0]->bytes, ViewerImages[0]->size));
}

// The Converter built for the other machine, run there (under qemu-user),
// writes that machine's Viewer when no --arch is given, and the host's with it.
TEST(MachineChoice, ConverterOfTheOtherMachineWritesItsOwnViewerByDefault) {
    std::string program = BREVIKON_OTHER_CONVERTER, other = BREVIKON_OTHER_MACHINE;
    if (program.empty()) GTEST_SKIP() << "this build has no cross compiler for the other machine";
    ViewerMachine machine = ViewerMachineFor(other);
    REQUIRE_VIEWER_MACHINE(machine);
    TemporaryDirectory dir;
    std::string source = dir / "brief.txt", target = dir / "BRIEF", host = dir / "HOST";
    WriteFile(source, "Hallo\r\n");
    int status = -1;
    RunShell(machine.run + program + " -q -o " + ShellQuote(target) + " " + ShellQuote(source), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(target).substr(0, machine.image->size),
              std::string((const char*)machine.image->bytes, machine.image->size));
    std::string out = RunShell(machine.run + ShellQuote(target) + " x", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("Datei wurde mit BREVIKON erstellt."), std::string::npos) << out;

    RunShell(machine.run + program + " -q --arch=" + ViewerImages[0]->machine + " -o " + ShellQuote(host) + " " +
                 ShellQuote(source),
             &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(host).substr(0, ViewerImages[0]->size),
              std::string((const char*)ViewerImages[0]->bytes, ViewerImages[0]->size));
}

}  // namespace
