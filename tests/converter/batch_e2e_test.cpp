// The real Converter from scripts: batch mode with standard input from
// /dev/null and the output in a log, the refused dialogue, --help.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "converter_test_support.h"
#include "tests/support/tmux_session.h"

using namespace converter_test;

namespace {

// Runs the built program through a shell, each test in a temporary directory of its own, and
// judges it by its end code, the text it prints and the files it leaves. Shell does the running;
// the commands redirect the streams into files there, which the tests read back. The end codes
// seen are 0 for success, 2 for a usage error or a refused dialogue, and 3 for an altered program
// file or too little memory.
const std::string Converter = BREVIKON_PROGRAM;

// Runs a shell command in the directory; gives its end code.
int Shell(const TemporaryDirectory& dir, const std::string& command) {
    // Only the directory is quoted here; the command goes in raw so that its redirections work,
    // and callers quote their own paths. If cd fails, the command does not run. The -1 for a shell
    // that did not exit normally cannot be mistaken for an end code.
    int status = system(("cd " + ShellQuote(dir.Path()) + " && " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BatchEndToEnd, ConvertsWithoutTerminalAndLogsNoEscapeByte) {
    TemporaryDirectory dir;
    WriteFile(dir / "doc.txt", "Erste Zeile\r\nZweite Zeile\r\n");
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " -o out doc.txt < /dev/null > log 2>&1"), 0);
    // The output is the viewer in the default colours, then the text unchanged, then an empty line
    // and the end mark.
    EXPECT_EQ(ReadFile(dir / "out"), ExpectedViewerArea(0x17, 0x70) + "Erste Zeile\r\nZweite Zeile\r\n\r\n--Ende--\r\n");
    std::string log = ReadFile(dir / "log");
    // The size is written out with a dot between the thousands, so a viewer of another length
    // needs a new number here.
    EXPECT_EQ(log, "brevikon: doc.txt: nach out umgewandelt, 13.039 Bytes\n");
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_FALSE(Exists(dir / "BREVIKON.CFG"));
}

TEST(BatchEndToEnd, DialogueWithoutTerminalSaysSoAndEndsWith2) {
    TemporaryDirectory dir;
    WriteFile(dir / "doc.txt", "x\r\n");
    // A device, a file and a here-string: even input that could answer questions with Enter is no
    // terminal.
    for (std::string input : {"< /dev/null", "< doc.txt", "<<< $'\\r\\r\\r'"}) {
        SCOPED_TRACE(input);
        // Quoted twice: the inner quotes keep the program path whole for bash, the outer ones
        // carry the full line through the shell that system() starts. Bash is needed for "<<<" and
        // $'...'.
        EXPECT_EQ(Shell(dir, "bash -c " + ShellQuote(ShellQuote(Converter) + " doc.txt out " + input +
                                                     " > stdout 2> stderr")),
                  2);
        EXPECT_EQ(ReadFile(dir / "stdout"), "");
        EXPECT_EQ(ReadFile(dir / "stderr"),
                  "brevikon: Der Dialog braucht ein Terminal an der Standardeingabe.\n"
                  "Zum Umwandeln ohne Dialog: brevikon -o ZIEL QUELLE (mehr mit: brevikon --help)\n");
        EXPECT_FALSE(Exists(dir / "out"));
        EXPECT_FALSE(Exists(dir / "OUT.EXE"));
    }
}

TEST(BatchEndToEnd, HelpGoesToStandardOutputAndEndsWith0) {
    TemporaryDirectory dir;
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " --help < /dev/null > stdout 2> stderr"), 0);
    std::string help = ReadFile(dir / "stdout");
    // rfind with position 0 looks only at the start, so this means "begins with".
    EXPECT_EQ(help.rfind("Aufruf: brevikon [QUELLE [ZIEL]]\n", 0), 0u);
    for (const char* option : {"--output=ZIEL", "--directory=VERZ", "--margin=N", "--text-colour=XX",
                               "--bar-colour=XX", "--encoding=NAME", "--wrap", "--force", "--quiet", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(ReadFile(dir / "stderr"), "");
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " --version > stdout"), 0);
    EXPECT_EQ(ReadFile(dir / "stdout").rfind("brevikon ", 0), 0u);
}

TEST(BatchEndToEnd, UsageErrorIsOneLineAndAHint) {
    TemporaryDirectory dir;
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " --farbe=1 doc.txt 2> stderr"), 2);
    EXPECT_EQ(ReadFile(dir / "stderr"), "brevikon: unbekannte Option »--farbe«\nMehr mit: brevikon --help\n");
}

TEST(BatchEndToEnd, AlteredCopyRefusesBatchModeWithEndCode3) {
    TemporaryDirectory dir;
    std::string image = ReadFile(Converter);
    // XOR with a nonzero value is sure to change the byte, and one changed bit must be enough for
    // the refusal.
    image[image.size() / 3] ^= 0x20;
    WriteFile(dir / "brevikon", image);
    chmod((dir / "brevikon").c_str(), 0755);
    WriteFile(dir / "doc.txt", "x\r\n");
    EXPECT_EQ(Shell(dir, "./brevikon -o out doc.txt 2> stderr"), 3);
    EXPECT_EQ(ReadFile(dir / "stderr"), "brevikon: Die Programmdatei von Brevikon ist beschädigt oder verändert!\n");
    EXPECT_FALSE(Exists(dir / "out"));
}

// Under ever tighter address-space limits the program converts, or says
// that memory is short and ends with 3; it never dies of the shortage. Limits
// under which it cannot even start (the loader cannot map a library, the C++
// run-time fails before main) are passed over: --version fails there too.
TEST(BatchEndToEnd, ShortMemoryEndsWithItsMessageAndCode3) {
    TemporaryDirectory dir;
    WriteFile(dir / "doc.txt", "x\r\n");
    // The limit, in KiB, is set inside the inner bash and ends with it, so the test itself keeps
    // its memory. Each call empties stderr first.
    auto limited = [&](int kib, const std::string& arguments) {
        return Shell(dir, "bash -c " + ShellQuote("ulimit -v " + std::to_string(kib) + "; " + ShellQuote(Converter) +
                                                  " " + arguments) +
                              " > /dev/null 2> stderr");
    };
    int shortages = 0;
    for (int kib = 4000; kib <= 24000; kib += 250) {
        SCOPED_TRACE(kib);
        if (limited(kib, "--version") != 0) continue;
        // A pass that succeeded leaves "out" behind, hence -f; -q keeps success silent, so that
        // any text on stderr counts as a failure below.
        int code = limited(kib, "-qf -o out doc.txt");
        std::string said = ReadFile(dir / "stderr");
        if (code == 3) {
            ++shortages;
            EXPECT_EQ(said, "brevikon: zu wenig Arbeitsspeicher\n");
        } else {
            EXPECT_EQ(code, 0) << said;
            EXPECT_EQ(said, "");
        }
    }
    // Without one real shortage the loop would have proved nothing about the message.
    EXPECT_GT(shortages, 0);
}

}  // namespace
