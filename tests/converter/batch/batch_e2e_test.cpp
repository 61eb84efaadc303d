// The real Converter from scripts: batch mode with standard input from
// /dev/null and the output in a log, the refused dialogue, --help.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "project_version.h"
#include "tests/converter/converter_test_support.h"
#include "tests/support/tmux_session.h"

using namespace converter_test;

namespace {

const std::string Converter = BREVIKON_PROGRAM;

// Runs a shell command in the directory; gives its end code.
int Shell(const TemporaryDirectory& dir, const std::string& command) {
    int status = system(("cd " + ShellQuote(dir.Path()) + " && " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BatchEndToEnd, ConvertsWithoutTerminalAndLogsNoEscapeByte) {
    TemporaryDirectory dir;
    WriteFile(dir / "doc.txt", "Erste Zeile\r\nZweite Zeile\r\n");
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " -o out doc.txt < /dev/null > log 2>&1"), 0);
    EXPECT_EQ(ReadFile(dir / "out"), ExpectedViewerArea(0x17, 0x70) + "Erste Zeile\r\nZweite Zeile\r\n\r\n--Ende--\r\n");
    std::string log = ReadFile(dir / "log");
    EXPECT_EQ(log, "brevikon: doc.txt: nach out umgewandelt, 13.039 Bytes\n");
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_FALSE(Exists(dir / "BREVIKON.CFG"));
}

TEST(BatchEndToEnd, DialogueWithoutTerminalSaysSoAndEndsWith2) {
    TemporaryDirectory dir;
    WriteFile(dir / "doc.txt", "x\r\n");
    for (std::string input : {"< /dev/null", "< doc.txt", "<<< $'\\r\\r\\r'"}) {
        SCOPED_TRACE(input);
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

// Keys from a terminal but the screen into a file or a pipe: the dialogue
// would wait on a screen nobody sees, so it says so on standard error.
TEST(BatchEndToEnd, DialogueWithoutTerminalAtTheOutputSaysSoAndEndsWith2) {
    REQUIRE_TMUX();
    TemporaryDirectory dir;
    WriteFile(dir / "doc.txt", "x\r\n");
    for (std::string output : {"> log", "| cat > log"}) {
        SCOPED_TRACE(output);
        TmuxSession tmux("cd " + ShellQuote(dir.Path()) + " && clear && " + ShellQuote(Converter) + " doc.txt out " +
                         output + "; echo ENDE $?; sleep 30");
        ASSERT_TRUE(tmux.WaitFor("ENDE")) << tmux.Capture();
        std::vector<std::string> lines = tmux.Lines();
        EXPECT_EQ(lines[0], "brevikon: Der Dialog braucht ein Terminal an der Standardausgabe.") << tmux.Capture();
        EXPECT_EQ(lines[1], "Zum Umwandeln ohne Dialog: brevikon -o ZIEL QUELLE (mehr mit: brevikon --help)");
        if (output[0] == '>') {
            EXPECT_EQ(lines[2], "ENDE 2");  // a pipe ends with the code of its last command
        }
        EXPECT_EQ(ReadFile(dir / "log"), "");
        EXPECT_FALSE(Exists(dir / "OUT.EXE"));
    }
}

TEST(BatchEndToEnd, HelpGoesToStandardOutputAndEndsWith0) {
    TemporaryDirectory dir;
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " --help < /dev/null > stdout 2> stderr"), 0);
    std::string help = ReadFile(dir / "stdout");
    EXPECT_EQ(help.rfind("Aufruf: brevikon [QUELLE [ZIEL]]\n", 0), 0u);
    for (const char* option : {"--output=ZIEL", "--directory=VERZ", "--margin=N", "--text-colour=XX",
                               "--bar-colour=XX", "--encoding=NAME", "--wrap", "--force", "--quiet", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(ReadFile(dir / "stderr"), "");
    for (const char* version : {"--version", "-V"}) {
        EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " " + version + " > stdout"), 0);
        std::string said = ReadFile(dir / "stdout");
        EXPECT_EQ(said.substr(0, said.find('\n')), std::string("brevikon ") + ProjectVersion) << version;
        EXPECT_NE(said.find("\nCopyright (c) the Brevikon authors\n"), std::string::npos) << said;
    }
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " -h > stdout"), 0);
    EXPECT_EQ(ReadFile(dir / "stdout"), help);
}

// "-" in a pipe: the source from standard input, the file to standard
// output, or both, give the bytes of the named forms; the encoding is judged
// from what the pipe brings as from a file.
TEST(BatchEndToEnd, StandardInputAndOutputGiveTheFileOfTheNamedForms) {
    TemporaryDirectory dir;
    WriteFile(dir / "doc.txt", "Grüße aus Köln\n\tmit Tab\n");
    ASSERT_EQ(Shell(dir, ShellQuote(Converter) + " -q -m 2 -o named doc.txt"), 0);
    std::string named = ReadFile(dir / "named");
    const std::string c = ShellQuote(Converter) + " -m 2";
    struct Case {
        std::string command, file, said;
    } cases[] = {
        {"cat doc.txt | " + c + " -o piped -", "piped", "brevikon: -: nach piped umgewandelt, 13.042 Bytes, gelesen als UTF-8\n"},
        {c + " -o - doc.txt > redirected", "redirected", "brevikon: doc.txt: auf die Standardausgabe umgewandelt, gelesen als UTF-8\n"},
        {"cat doc.txt | " + c + " -q -o - - | cat > both", "both", ""},
        {c + " -q -o - -- - < doc.txt > fromfile", "fromfile", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        EXPECT_EQ(Shell(dir, k.command + " 2> stderr"), 0);
        EXPECT_EQ(ReadFile(dir / k.file), named);
        EXPECT_EQ(ReadFile(dir / "stderr"), k.said);
    }
}

// A write to standard output that fails (a full disk, a closed stream) ends
// with 1 and says so; standard output on a terminal is refused with 2 before
// anything is written to it.
TEST(BatchEndToEnd, StandardOutputThatCannotTakeTheFileEndsWithItsCode) {
    TemporaryDirectory dir;
    WriteFile(dir / "doc.txt", "x\n");
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " -o - doc.txt > /dev/full 2> stderr"), 1);
    EXPECT_EQ(ReadFile(dir / "stderr"), "brevikon: -: kann nicht geschrieben werden: Schreibfehler auf der Standardausgabe\n");
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " -o - doc.txt >&- 2> stderr"), 1);
    EXPECT_EQ(ReadFile(dir / "stderr"), "brevikon: -: kann nicht geschrieben werden: nicht offen\n");
    REQUIRE_TMUX();
    TmuxSession tmux("cd " + ShellQuote(dir.Path()) + " && clear && " + ShellQuote(Converter) +
                     " -o - doc.txt; echo ENDE $?; sleep 30");
    ASSERT_TRUE(tmux.WaitFor("ENDE")) << tmux.Capture();
    std::vector<std::string> lines = tmux.Lines();
    EXPECT_EQ(lines[0], "brevikon: -o -: die Standardausgabe ist ein Terminal (mit > oder | umleiten)");
    EXPECT_EQ(lines[1], "ENDE 2") << tmux.Capture();
}

// The help or the version that cannot be written is no success: end code 1
// and the reason, as GNU tools do.
TEST(BatchEndToEnd, HelpThatCannotBeWrittenEndsWith1AndSaysWhy) {
    TemporaryDirectory dir;
    struct Case {
        const char *redirection, *message;
    } cases[] = {
        {"--help > /dev/full",
         "brevikon: Standardausgabe: kann nicht geschrieben werden: Schreibfehler (Datenträger voll oder Dateigröße "
         "begrenzt)\n"},
        {"--version >&-", "brevikon: Standardausgabe: kann nicht geschrieben werden: nicht offen\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redirection);
        if (std::string(c.redirection).find("/dev/full") != std::string::npos && access("/dev/full", W_OK) != 0)
            continue;
        EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " " + c.redirection + " 2> stderr"), 1);
        EXPECT_EQ(ReadFile(dir / "stderr"), c.message);
    }
}

TEST(BatchEndToEnd, UsageErrorIsOneLineAndAHint) {
    TemporaryDirectory dir;
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " --farbe=1 doc.txt 2> stderr"), 2);
    EXPECT_EQ(ReadFile(dir / "stderr"), "brevikon: unbekannte Option »--farbe«\nMehr mit: brevikon --help\n");
    // A value or an option with control codes is shown without them.
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " -m \"$(printf '\\033[2J')\" doc.txt 2> stderr"), 2);
    EXPECT_EQ(ReadFile(dir / "stderr"), "brevikon: Rand »?[2J«: erlaubt sind die Zahlen 0 bis 20\nMehr mit: brevikon --help\n");
    EXPECT_EQ(Shell(dir, ShellQuote(Converter) + " \"--$(printf '\\233')2J\" doc.txt 2> stderr"), 2);
    EXPECT_EQ(ReadFile(dir / "stderr"), "brevikon: unbekannte Option »--?2J«\nMehr mit: brevikon --help\n");
}

TEST(BatchEndToEnd, AlteredCopyRefusesBatchModeWithEndCode3) {
    TemporaryDirectory dir;
    std::string image = ReadFile(Converter);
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
    auto limited = [&](int kib, const std::string& arguments) {
        return Shell(dir, "bash -c " + ShellQuote("ulimit -v " + std::to_string(kib) + "; " + ShellQuote(Converter) +
                                                  " " + arguments) +
                              " > /dev/null 2> stderr");
    };
    int shortages = 0;
    for (int kib = 4000; kib <= 24000; kib += 250) {
        SCOPED_TRACE(kib);
        if (limited(kib, "--version") != 0) continue;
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
    EXPECT_GT(shortages, 0);
}

// Ctrl-C in a terminal while the progress bar is shown: the row goes, and
// the "^C" the terminal echoed with it, and so do the new file and nothing
// else. The bar shows only after a second, and reading a sparse source runs
// at memory speed on some file systems, so the Converter is held
// (SIGSTOP) while that second passes and again as soon as its bar is on the
// screen; Ctrl-C is typed while it is held and meets it when it goes on. The
// shell's trap keeps it alive to write where the cursor was left: at the
// start of an empty row. The source grows once the Converter opens it, so
// that the conversion lasts whatever the disk's free space.
TEST(BatchEndToEnd, CtrlCWipesTheProgressBar) {
    REQUIRE_TMUX();
    TemporaryDirectory dir;
    WriteFile(dir / "gross.txt", "");
    ASSERT_EQ(truncate((dir / "gross.txt").c_str(), GrowingFile::Start), 0);
    WriteFile(dir / "alt", "old target");
    std::vector<std::string> before = DirectoryNames(dir.Path());
    std::sort(before.begin(), before.end());
    GrowingFile source(dir / "gross.txt", true);
    TmuxSession tmux("cd " + ShellQuote(dir.Path()) + " && trap true INT && " + ShellQuote(Converter) +
                     " -f -o alt gross.txt; echo ENDE $?; sleep 30");
    pid_t pid = 0;
    for (int i = 0; i < 5000 && !pid; ++i) {
        for (pid_t p : tmux.PaneProcesses())
            if (WritesInto(p, dir.Path(), "gross.txt")) pid = p;
        if (!pid) usleep(1000);
    }
    ASSERT_NE(pid, 0) << tmux.Capture();
    kill(pid, SIGSTOP);
    usleep(1100 * 1000);
    kill(pid, SIGCONT);
    bool shown = false;
    for (int i = 0; i < 500 && !shown; ++i) shown = tmux.Capture().find(" %  ") != std::string::npos;
    kill(pid, SIGSTOP);
    ASSERT_TRUE(shown) << tmux.Capture();
    ASSERT_EQ(tmux.Lines()[0].rfind("[", 0), 0u) << tmux.Capture();
    tmux.SendKeys({"C-c"});
    ASSERT_TRUE(tmux.WaitFor("^C")) << tmux.Capture();
    kill(pid, SIGCONT);
    ASSERT_TRUE(tmux.WaitFor("ENDE 130")) << tmux.Capture();
    std::vector<std::string> lines = tmux.Lines();
    EXPECT_EQ(lines[0], "ENDE 130") << tmux.Capture();
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << tmux.Capture();
    std::vector<std::string> after = DirectoryNames(dir.Path());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadFile(dir / "alt"), "old target");
}

}  // namespace
