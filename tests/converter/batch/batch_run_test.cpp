// Batch conversions on real files in a temporary directory, with standard
// error caught in a file.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "converter/batch/batch_run.h"
#include "converter/dialogue/converter_run.h"
#include "converter/batch/progress_bar.h"
#include "tests/converter/converter_test_support.h"
#include "platform/files/dos_files.h"

using namespace converter_test;

namespace {

int64_t freeFigure = -1;
uint64_t (*const defaultClock)() = ProgressClockMs;
int64_t FixedFreeBytes(const std::string&) { return freeFigure; }

class BatchRun : public InFreshDirectory {
protected:
    void SetUp() override {
        InFreshDirectory::SetUp();
        options = BatchOptions{};
        options.quiet = true;
    }
    void TearDown() override {
        MeasureFreeBytes = defaultMeasure;
        InFreshDirectory::TearDown();
    }
    // The conversions; what they said on standard error goes to `said`.
    int Convert(std::vector<std::string> sources) {
        options.sources = std::move(sources);
        int saved = dup(STDERR_FILENO);
        int log = open("stderr.log", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(log, STDERR_FILENO);
        int code = BatchConvert(options);
        dup2(saved, STDERR_FILENO);
        close(saved);
        close(log);
        said = ReadFile("stderr.log");
        unlink("stderr.log");
        return code;
    }
    std::string Converted(const std::string& text, const std::string& margin = "") {
        std::string file = ExpectedViewerArea(options.textColour, options.helpColour);
        return file + margin + text + "\r\n\r\n--Ende--\r\n";
    }

    BatchOptions options;
    std::string said;
    int64_t (*defaultMeasure)(const std::string&) = MeasureFreeBytes;
};

TEST_F(BatchRun, EverySourceIsTriedAndOneFailureGivesEndCode1) {
    WriteFile("a.txt", "eins\n");
    WriteFile("c.txt", "drei\n");
    EXPECT_EQ(Convert({"a.txt", "fehlt.txt", "c.txt"}), 1);
    EXPECT_EQ(ReadFile("a"), Converted("eins"));
    EXPECT_EQ(ReadFile("c"), Converted("drei"));
    EXPECT_EQ(said, "brevikon: fehlt.txt: Datei nicht gefunden\n");
    EXPECT_EQ(Convert({"a.txt"}), 1);  // "a" exists now
    EXPECT_EQ(Convert({}), 0);
}

TEST_F(BatchRun, ExistingTargetIsReplacedOnlyWithForce) {
    WriteFile("doc.txt", "neu\n");
    WriteFile("doc", "alt");
    EXPECT_EQ(Convert({"doc.txt"}), 1);
    EXPECT_EQ(said, "brevikon: doc: existiert schon (mit -f ersetzen)\n");
    EXPECT_EQ(ReadFile("doc"), "alt");
    options.force = true;
    EXPECT_EQ(Convert({"doc.txt"}), 0);
    EXPECT_EQ(ReadFile("doc"), Converted("neu"));
    EXPECT_EQ(said, "");
}

TEST_F(BatchRun, TargetsAndOptionsAsGiven) {
    WriteFile("doc.txt", "Text\n");
    mkdir("aus", 0755);
    options.output = "Klein.exe";
    options.margin = 3;
    options.textColour = 0x1E;
    options.helpColour = 0x4F;
    EXPECT_EQ(Convert({"doc.txt"}), 0);
    EXPECT_EQ(ReadFile("Klein.exe"), Converted("Text", "   "));  // neither upper-cased nor given a .EXE
    EXPECT_FALSE(Exists("KLEIN.EXE"));
    options = BatchOptions{};
    options.directory = "aus";
    EXPECT_EQ(Convert({"doc.txt"}), 0);
    EXPECT_EQ(ReadFile("aus/doc"), Converted("Text"));
    EXPECT_EQ(said, "brevikon: doc.txt: nach aus/doc umgewandelt, 13.018 Bytes\n");
    struct stat st;
    ASSERT_EQ(stat("aus/doc", &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
}

TEST_F(BatchRun, FailuresNameTheFileAndLeaveNothingBehind) {
    WriteFile("doc.txt", "x\n");
    WriteFile("README", "x\n");
    mkdir("ordner.txt", 0755);
    mkdir("schon", 0755);
    // Targets that -f could not replace either, told without -f
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    ASSERT_EQ(symlink("nirgends", "leer"), 0);
    ASSERT_EQ(symlink("schon", "zumordner"), 0);
    struct Case {
        std::string source, output, message;
    } cases[] = {
        {"README", "", "brevikon: README: hat keine Endung, also kein eigenes Ziel; das Ziel mit -o angeben\n"},
        {"ordner.txt", "", "brevikon: ordner.txt: ist ein Verzeichnis\n"},
        {"doc.txt", "schon", "brevikon: schon: ist ein Verzeichnis\n"},
        {"doc.txt", "zumordner", "brevikon: zumordner: ist ein Verzeichnis\n"},
        {"doc.txt", "fifo", "brevikon: fifo: ist keine gewöhnliche Datei\n"},
        {"doc.txt", "leer", "brevikon: leer: ist ein Link, der ins Leere zeigt\n"},
        {"doc.txt", "fehlt/ziel", "brevikon: fehlt/ziel: kann nicht angelegt werden: Pfad nicht gefunden\n"},
        {"doc.txt", "fehlt\x1b[2J/x", "brevikon: fehlt?[2J/x: kann nicht angelegt werden: Pfad nicht gefunden\n"},
        {"fehlt/doc.txt", "", "brevikon: fehlt/doc.txt: Datei nicht gefunden\n"},
        {std::string(256, 'n') + ".txt", "", "brevikon: " + std::string(256, 'n') + ".txt: Name zu lang\n"},
        {"doc.txt", std::string(256, 'n'), "brevikon: " + std::string(256, 'n') + ": Name zu lang\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.source + " " + c.output);
        options.output = c.output;
        EXPECT_EQ(Convert({c.source}), 1);
        EXPECT_EQ(said.substr(0, c.message.size()), c.message);
        EXPECT_EQ(said.find('\x1b'), std::string::npos);
        auto names = DirectoryNames(dir.Path());
        EXPECT_EQ(names.size(), 7u);
    }
}

// Names reach the file system as they stand: no case-insensitive match, no
// DOS reading of "\\", any character, and a shown name without control codes.
TEST_F(BatchRun, NamesAreUsedExactlyAsGiven) {
    for (const char* source : {"doc.txt", "日本.txt", "a\\b.txt"}) WriteFile(source, "x\n");
    WriteFile("DOC", "anders");
    struct Case {
        std::string source, output, target, shown;
    } cases[] = {
        {"doc.txt", "", "doc", "doc"},
        {"doc.txt", "Łódź", "Łódź", "Łódź"},
        {"doc.txt", "back\\slash", "back\\slash", "back\\slash"},
        {"doc.txt", "C:ziel", "C:ziel", "C:ziel"},
        {"日本.txt", "中国", "中国", "中国"},
        {"日本.txt", "", "日本", "日本"},
        {"a\\b.txt", "", "a\\b", "a\\b"},
        {"doc.txt", "Esc\x1b[2Jx", "Esc\x1b[2Jx", "Esc?[2Jx"},
        {"doc.txt", "Csi\xc2\x9b" "2J\xc2\xa0", "Csi\xc2\x9b" "2J\xc2\xa0", "Csi?2J\xc2\xa0"},  // U+009B goes, the no-break space stays
        // Bytes that are no UTF-8: a lone 9B is CSI to a terminal set to an
        // 8-bit character set, C0 9B an overlong ESC to a lax decoder.
        {"doc.txt", "Raw\x9b" "2J", "Raw\x9b" "2J", "Raw?2J"},
        {"doc.txt", "Long\xc0\x9b" "2J", "Long\xc0\x9b" "2J", "Long??2J"},
        {"doc.txt", "Cut\xe4\xb8", "Cut\xe4\xb8", "Cut??"},
    };
    options.quiet = false;
    for (auto& c : cases) {
        SCOPED_TRACE(c.shown);
        options.output = c.output;
        EXPECT_EQ(Convert({c.source}), 0);
        EXPECT_EQ(ReadFile(c.target), Converted("x"));
        EXPECT_EQ(said, "brevikon: " + c.source + ": nach " + c.shown + " umgewandelt, 13.015 Bytes\n");
    }
    EXPECT_EQ(ReadFile("DOC"), "anders");
}

TEST_F(BatchRun, EncodingReadAndStandInsAreReported) {
    WriteFile("utf8.txt", "Gr\xc3\xbc\xc3\x9f Gott \xe4\xb8\xad\n");  // "Grüß Gott 中": code page 437 has nothing near 中
    options.quiet = false;
    EXPECT_EQ(Convert({"utf8.txt"}), 0);
    EXPECT_EQ(ReadFile("utf8").substr(13000), "Gr\x81\xe1 Gott \xa8\r\n\r\n--Ende--\r\n");
    EXPECT_EQ(said, "brevikon: utf8.txt: nach utf8 umgewandelt, 13.025 Bytes, gelesen als UTF-8; "
                    "1 Zeichen ohne Gegenstück in Codepage 437 als ¿\n");
    options.encoding = TextEncoding::Cp437;
    options.force = true;
    EXPECT_EQ(Convert({"utf8.txt"}), 0);
    EXPECT_EQ(ReadFile("utf8").substr(13000), "Gr\xc3\xbc\xc3\x9f Gott \xe4\xb8\xad\r\n\r\n--Ende--\r\n");
}

// A signal in the middle of a conversion whose bar is drawn: the named
// temporary file goes and the row is wiped, together with the "^C" that a
// terminal echoes behind it, before the signal ends the program. The clock
// raises the signal once the row has been drawn.
unsigned clockCalls = 0;
uint64_t ClockThatRaises() {
    if (++clockCalls == 4) raise(SIGTERM);  // in a child of its own, so counted from 0
    return clockCalls * 600;
}

TEST_F(BatchRun, SignalWipesTheRowAndRemovesTheTemporaryFile) {
    std::string text;
    while (text.size() < (8u << 20)) text += std::string(70, 'x') + "\n";
    WriteFile("doc.txt", text);
    WriteFile("doc", "alt");
    std::vector<std::string> before = DirectoryNames(dir.Path());
    std::sort(before.begin(), before.end());
    // Standard error is a pseudo-terminal of the given width, which the
    // parent reads. On 40 columns the row is cut to 39 and the wipe stops
    // at the last column.
    struct Case {
        unsigned short columns;
        size_t rowWidth, wiped;  // 0: as wide as the row drawn, and 2 more
    } cases[] = {{80, 0, 0}, {40, 39, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        winsize size = {25, c.columns, 0, 0};
        ioctl(master, TIOCSWINSZ, &size);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(open(ptsname(master), O_RDWR | O_NOCTTY), STDERR_FILENO);
            UnnamedTemporaryFiles = false;
            ProgressClockMs = ClockThatRaises;
            options.force = true;
            options.quiet = false;
            options.sources = {"doc.txt"};
            _exit(BatchConvert(options));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) out.append(buffer, (size_t)n);
        close(master);
        std::vector<std::string> after = DirectoryNames(dir.Path());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
        EXPECT_EQ(ReadFile("doc"), "alt");
        ASSERT_EQ(out[0], '\r') << out;
        size_t rowEnd = out.find('\r', 1);
        ASSERT_NE(rowEnd, std::string::npos) << out;
        size_t width = 0;
        for (unsigned char ch : out.substr(1, rowEnd - 1)) width += (ch & 0xC0) != 0x80;
        if (c.rowWidth) {
            EXPECT_EQ(width, c.rowWidth) << out;
        }
        EXPECT_EQ(out.substr(rowEnd), "\r" + std::string(c.wiped ? c.wiped : width + 2, ' ') + "\r");
    }
}

// A target that is the source itself, under its own name or through a
// link, is refused also with -f: the document is not to be lost.
TEST_F(BatchRun, TargetThatIsTheSourceIsRefused) {
    WriteFile("doc.txt", "Text\n");
    ASSERT_EQ(symlink("doc.txt", "zeiger"), 0);
    ASSERT_EQ(link("doc.txt", "zweitname"), 0);
    options.force = true;
    for (const char* target : {"doc.txt", "./doc.txt", "zeiger", "zweitname"}) {
        SCOPED_TRACE(target);
        options.output = target;
        EXPECT_EQ(Convert({"doc.txt"}), 1);
        EXPECT_EQ(said, "brevikon: " + std::string(target) + ": ist dieselbe Datei wie die Quelle\n");
        EXPECT_EQ(ReadFile("doc.txt"), "Text\n");
    }
    EXPECT_EQ(DirectoryNames(dir.Path()).size(), 3u);
}

// Two sources of one default target: the first is written, the second is
// a failure, also with -f, and the first stays.
TEST_F(BatchRun, SecondSourceOfTheSameTargetKeepsTheFirst) {
    WriteFile("kapitel.txt", "eins\n");
    WriteFile("kapitel.md", "zwei\n");
    mkdir("aus", 0755);
    options.force = true;
    options.directory = "aus";
    EXPECT_EQ(Convert({"kapitel.txt", "kapitel.md"}), 1);
    EXPECT_EQ(said, "brevikon: kapitel.md: hat dasselbe Ziel aus/kapitel wie kapitel.txt\n");
    EXPECT_EQ(ReadFile("aus/kapitel"), Converted("eins"));
    EXPECT_EQ(Convert({"kapitel.md"}), 0);  // a run of its own may replace it
    EXPECT_EQ(ReadFile("aus/kapitel"), Converted("zwei"));
}

TEST_F(BatchRun, TooLittleSpaceIsAFailureOfThatSource) {
    WriteFile("doc.txt", std::string(1000, 'x'));
    MeasureFreeBytes = FixedFreeBytes;
    freeFigure = 1000 + 17000 - 1;
    EXPECT_EQ(Convert({"doc.txt"}), 1);
    EXPECT_EQ(said, "brevikon: doc: zu wenig Platz: 17.999 Bytes frei, 18.000 nötig\n");
    EXPECT_FALSE(Exists("doc"));
    freeFigure = 1000 + 17000;
    EXPECT_EQ(Convert({"doc.txt"}), 0);
}

// A target in a directory the user may not write is written in place. A
// source that cannot be opened leaves it as it was; a failure once its
// writing began leaves it damaged, and the message says so. In a child
// without the rights of root.
TEST_F(BatchRun, TargetWrittenInPlaceIsKeptUntilTheWritingBegins) {
    chmod(dir.Path().c_str(), 0777);
    mkdir("ro", 0755);
    WriteFile("ro/t", "OLD TARGET CONTENT");
    chmod("ro/t", 0666);
    chmod("ro", 0555);
    WriteFile("secret.txt", "geheim\n");
    chmod("secret.txt", 0);
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "eine Zeile Text\n";
    WriteFile("big.txt", lines);
    options.force = true;
    options.output = "ro/t";
    std::string got = AsOrdinaryUser([this] {
        std::string out = std::to_string(Convert({"secret.txt"})) + " " + said + ReadFile("ro/t") + "\n";
        rlimit small = {100000, 100000};
        setrlimit(RLIMIT_FSIZE, &small);
        return out + std::to_string(Convert({"big.txt"})) + " " + said;
    });
    EXPECT_EQ(got,
              "1 brevikon: secret.txt: kann nicht geöffnet werden: Zugriff verweigert\nOLD TARGET CONTENT\n"
              "1 brevikon: ro/t: kann nicht geschrieben werden: Schreibfehler (Datenträger voll oder Dateigröße "
              "begrenzt); das alte Ziel ro/t ist dabei beschädigt worden (an seinem Platz geschrieben, da sein "
              "Verzeichnis keine neue Datei erlaubt)\n");
    EXPECT_EQ(DirectoryNames("ro"), std::vector<std::string>{"t"});
}

// -f replaces a read-only target, as cp -f does, where its directory allows;
// where it does not, the message says that the target is read-only. In a
// child without the rights of root.
TEST_F(BatchRun, ForceReplacesAReadOnlyTargetWhereItsDirectoryAllows) {
    chmod(dir.Path().c_str(), 0777);
    WriteFile("doc.txt", "neu\n");
    WriteFile("fest", "alt");
    chmod("fest", 0444);
    mkdir("ro", 0755);
    WriteFile("ro/fest", "alt");
    chmod("ro/fest", 0444);
    chmod("ro", 0555);
    options.force = true;
    std::string got = AsOrdinaryUser([this] {
        options.output = "fest";
        std::string out = std::to_string(Convert({"doc.txt"})) + " " + said;
        options.output = "ro/fest";
        return out + std::to_string(Convert({"doc.txt"})) + " " + said;
    });
    EXPECT_EQ(got, "0 1 brevikon: ro/fest: ist schreibgeschützt\n");
    EXPECT_EQ(ReadFile("fest"), Converted("neu"));
    EXPECT_EQ(ReadFile("ro/fest"), "alt");
}

// The reasons that messages give are the real ones: a -d that is a file, a
// directory where no file can be made (whose file system tells no free
// space), and a file that reports more bytes than it holds (the files of
// /sys say 4096), which is converted as far as it goes.
TEST_F(BatchRun, MessagesGiveTheRealReason) {
    WriteFile("b.txt", "x\n");
    options.directory = "b.txt";
    EXPECT_EQ(Convert({"b.txt"}), 1);
    EXPECT_EQ(said, "brevikon: b.txt: ist kein Verzeichnis\n");

    options = BatchOptions{};
    options.quiet = true;
    options.force = true;
    options.output = "/proc/self/x";
    EXPECT_EQ(Convert({"b.txt"}), 1);
    EXPECT_EQ(said.rfind("brevikon: /proc/self/x: kann nicht angelegt werden: ", 0), 0u) << said;

    const char* sysFile = "/sys/devices/system/cpu/online";
    struct stat st;
    if (stat(sysFile, &st) != 0 || st.st_size <= (off_t)ReadFile(sysFile).size()) GTEST_SKIP() << "no such file in /sys";
    options.output = "cpus";
    EXPECT_EQ(Convert({sysFile}), 0) << said;
    std::string text = ReadFile(sysFile);
    EXPECT_EQ(ReadFile("cpus"), Converted(text.substr(0, text.size() - 1)));
}

TEST_F(BatchRun, QuietSaysNothingOnSuccess) {
    WriteFile("doc.txt", "x\n");
    EXPECT_EQ(Convert({"doc.txt"}), 0);
    EXPECT_EQ(said, "");
    options.quiet = false;
    options.force = true;
    EXPECT_EQ(Convert({"doc.txt"}), 0);
    EXPECT_EQ(said, "brevikon: doc.txt: nach doc umgewandelt, 13.015 Bytes\n");
}

TEST(ProgressBar, RowShowsBytesPercentSpeedAndTimeLeft) {
    const uint64_t MiB = 1 << 20;
    EXPECT_STREQ(ProgressBarRow(256 * MiB, 1024 * MiB, 1000),
                 "[####............]  25 %  256,0 MiB/1,0 GiB  256,0 MiB/s  noch 0:03");
    EXPECT_STREQ(ProgressBarRow(0, 0, 0), "[################] 100 %  0,0 KiB/0,0 KiB  0,0 KiB/s  noch 0:00");
    EXPECT_STREQ(ProgressBarRow(MiB, 10000 * MiB, 1000),
                 "[................]   0 %  1,0 MiB/9,8 GiB  1,0 MiB/s  noch 2:46:39");
    // The widest figures still fit a row of 80 columns with the cursor behind it.
    EXPECT_LE(strlen(ProgressBarRow(1023 * MiB + MiB / 2, 1023 * MiB + MiB / 2 + 1, 1)), 79u);
    // Narrower terminals: the bar goes first, then the end of the row.
    struct Case {
        unsigned columns;
        const char* row;
    } cases[] = {
        {0, "[####............]  25 %  256,0 MiB/1,0 GiB  256,0 MiB/s  noch 0:03"},
        {68, "[####............]  25 %  256,0 MiB/1,0 GiB  256,0 MiB/s  noch 0:03"},
        {67, " 25 %  256,0 MiB/1,0 GiB  256,0 MiB/s  noch 0:03"},
        {49, " 25 %  256,0 MiB/1,0 GiB  256,0 MiB/s  noch 0:03"},
        {48, " 25 %  256,0 MiB/1,0 GiB  256,0 MiB/s  noch 0:0"},
        {20, " 25 %  256,0 MiB/1,"},
    };
    for (const Case& c : cases) EXPECT_STREQ(ProgressBarRow(256 * MiB, 1024 * MiB, 1000, c.columns), c.row) << c.columns;
}

uint64_t clockMs = 0;
uint64_t TestClock() { return clockMs; }

// What the bar writes to standard error for a run of the given steps: the
// clock in ms and the bytes read at each report.
std::string BarOutput(uint64_t total, std::vector<std::pair<uint64_t, uint64_t>> steps) {
    ProgressClockMs = TestClock;
    clockMs = 5000;
    int saved = dup(STDERR_FILENO);
    char path[] = "/tmp/bvk-bar-XXXXXX";
    int log = mkstemp(path);
    dup2(log, STDERR_FILENO);
    ProgressBarStart(total, true);
    for (auto [ms, bytes] : steps) {
        clockMs = 5000 + ms;
        ProgressBarUpdate(0, bytes);
    }
    ProgressBarEnd();
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(log);
    std::string out = ReadFile(path);
    unlink(path);
    return out;
}

TEST(ProgressBar, DrawnAfterASecondAtMostFiveTimesASecondAndWipedAtTheEnd) {
    const uint64_t MiB = 1 << 20;
    EXPECT_EQ(BarOutput(100 * MiB, {{100, MiB}, {900, 90 * MiB}, {999, 100 * MiB}}), "");  // done within a second
    std::string first = ProgressBarRow(50 * MiB, 100 * MiB, 1000);
    std::string second = ProgressBarRow(60 * MiB, 100 * MiB, 1250);
    std::string out = BarOutput(100 * MiB, {{1000, 50 * MiB}, {1100, 55 * MiB}, {1250, 60 * MiB}});
    size_t width = 0;
    for (unsigned char c : second) width += (c & 0xC0) != 0x80;
    EXPECT_EQ(out, "\r" + first + "\r" + second + "\r" + std::string(width, ' ') + "\r");
    ProgressClockMs = defaultClock;
}

}  // namespace
