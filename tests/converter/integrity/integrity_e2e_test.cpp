// The real Converter's check of its own file where /proc/self/exe is not
// there to name it: in a mount namespace whose /proc is an empty file system
// (as in build chroots and some containers), and for a file the user may
// run but not read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/converter/converter_test_support.h"
#include "tests/support/empty_proc.h"

using namespace converter_test;

namespace {

const std::string Converter = BREVIKON_PROGRAM;

struct Outcome {
    int status;
    std::string err;
};
Outcome Convert(const TemporaryDirectory& dir, const std::string& program, bool withoutProc) {
    std::string line = "cd " + ShellQuote(dir.Path()) + " && " + ShellQuote(program) + " -f -o out doc.txt 2>err";
    Outcome run{-1, ""};
    RunShell(withoutProc ? WithoutProc(line) : line, &run.status);
    run.err = ReadFile(dir / "err");
    return run;
}

// Without /proc the file is found by the name it was started by: the check
// runs, passes the sound file and refuses a changed copy.
TEST(IntegrityEndToEnd, WithoutProcTheFileIsFoundByItsStartName) {
    REQUIRE_EMPTY_PROC();
    TemporaryDirectory dir;
    WriteFile(dir / "doc.txt", "Zeile\r\n");
    Outcome sound = Convert(dir, Converter, true);
    EXPECT_EQ(sound.status, 0);
    EXPECT_EQ(sound.err, "brevikon: doc.txt: nach out umgewandelt, 13.019 Bytes\n");

    // A byte of a message, loaded data, changed.
    std::string bytes = ReadFile(Converter);
    size_t at = bytes.find("Der Dialog braucht ein Terminal");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'd';
    WriteFile(dir / "changed", bytes);
    chmod((dir / "changed").c_str(), 0755);
    Outcome changed = Convert(dir, dir / "changed", true);
    EXPECT_EQ(changed.status, 3);
    EXPECT_EQ(changed.err, "brevikon: Die Programmdatei von Brevikon ist beschädigt oder verändert!\n");
}

// A file the user may run but not read cannot be checked: that is said, and
// the conversion goes on. (As root every file is readable, so the run drops
// to the user nobody.)
TEST(IntegrityEndToEnd, ExecutableThatCannotBeReadRunsUncheckedAndSaysSo) {
    if (RunShell("command -v setpriv").empty()) GTEST_SKIP() << "setpriv is missing";
    TemporaryDirectory dir;
    chmod(dir.Path().c_str(), 0777);
    WriteFile(dir / "doc.txt", "Zeile\r\n");
    WriteFile(dir / "brevikon", ReadFile(Converter));
    chmod((dir / "brevikon").c_str(), 0711);
    std::string line = "cd " + ShellQuote(dir.Path()) + " && ./brevikon -f -o out doc.txt 2>err";
    if (geteuid() == 0) line = "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c " + ShellQuote(line);
    int status = -1;
    RunShell(line, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(dir / "err"),
              "brevikon: Die Programmdatei von Brevikon kann nicht gelesen werden; sie wird nicht auf Veränderungen "
              "geprüft.\nbrevikon: doc.txt: nach out umgewandelt, 13.019 Bytes\n");
    EXPECT_TRUE(Exists(dir / "out"));
}

}  // namespace
