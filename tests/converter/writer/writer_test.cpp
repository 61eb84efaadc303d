// The writer of self-listing files on real files in a temporary directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "converter/dialogue/dialogue_write.h"
#include "converter/writer/self_listing_file.h"
#include "tests/converter/converter_test_support.h"
#include "platform/files/dos_files.h"
#include "platform/files/ending_signals.h"
#include "tests/support/memory_backend.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"
#include "toolkit/toolkit_startup.h"

using namespace converter_test;

namespace {

struct WriteRequest {
    std::string source, target;
    int margin = 0;
    uint8_t textColour = 0x17, helpColour = 0x70;
};
WriteRequest request;
bool written = false;

// A program that opens the Converter's text area and calls the writer.
int WriterProgram(int, char**) {
    static uint8_t arena[64 * 1024];
    ToolkitStart(arena, sizeof arena);
    SetTextWindow(6, 8, 75, 20);
    written = WriteSelfListingFile(RunFile{Counted(request.source), request.source},
                                   RunFile{Counted(request.target), request.target}, (unsigned)request.margin,
                                   request.textColour, request.helpColour)
                  .failed == WriteStep::Done;
    return 0;
}

memory::ProgramEnd RunWriter() {
    memory::Reset();
    written = false;
    return memory::Run(WriterProgram);
}

std::string Blanked(std::string s) {
    for (char& c : s)
        if ((uint8_t)c >= 14 && (uint8_t)c <= 31) c = ' ';
    return s;
}

// The written file for these output lines.
std::string Expected(const std::vector<std::string>& lines, uint8_t text = 0x17, uint8_t help = 0x70) {
    std::string file = ExpectedViewerArea(text, help);
    for (auto& l : lines) file += l + "\r\n";
    return file + "\r\n--Ende--\r\n";
}

// The conversion taken literally, character by character: lines end at CR,
// LF or CR LF; Ctrl-Z ends the text; a line keeps 255 characters, gets the
// margin in front, keeps 255 again and is written up to 80 columns.
std::vector<std::string> ReferenceLines(const std::string& src, int margin) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < src.size() && src[i] != 26) {
        std::string line;
        while (i < src.size() && src[i] != '\r' && src[i] != '\n' && src[i] != 26) {
            if (line.size() < 255) line += src[i];
            ++i;
        }
        if (i < src.size() && src[i] == '\r') {
            ++i;
            if (i < src.size() && src[i] == '\n') ++i;
        } else if (i < src.size() && src[i] == '\n') {
            ++i;
        }
        std::string out = std::string(margin, ' ') + line;
        out = out.substr(0, 255).substr(0, 80);
        lines.push_back(Blanked(out));
    }
    return lines;
}

// Each test works in its own temporary directory, with names relative to it.
class Writer : public InFreshDirectory {
protected:
    void SetUp() override {
        InFreshDirectory::SetUp();
        request = WriteRequest{"source.txt", "TARGET.EXE"};
    }
    std::string Convert(const std::string& source, int margin = 0) {
        WriteFile(request.source, source);
        request.margin = margin;
        auto end = RunWriter();
        EXPECT_EQ(end.code, 0);
        EXPECT_TRUE(written);
        return ReadFile(request.target);
    }
};

struct LineCase {
    const char* name;
    std::string source;
    int margin;
    std::vector<std::string> lines;
};

const std::string Letters100 = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += (char)('a' + i % 26);
    return s;
}();

TEST_F(Writer, ConvertsLinesAsTheTableSays) {
    const LineCase cases[] = {
        {"empty source", "", 0, {}},
        {"only Ctrl-Z", "\x1a", 0, {}},
        {"margin 0, 100 characters", Letters100.substr(0, 100), 0, {Letters100.substr(0, 80)}},
        {"margin 5, 78 characters", Letters100.substr(0, 78), 5, {"     " + Letters100.substr(0, 75)}},
        {"margin 20", "abc", 20, {std::string(20, ' ') + "abc"}},
        {"codes 14 to 31 blanked, others kept",
         std::string("a\x0e\x1b\x1f" "b\tc\x0c" "d\x01\x0b\x00" "e\x7f\xff", 15),
         0,
         {std::string("a   b\tc\x0c" "d\x01\x0b\x00" "e\x7f\xff", 15)}},
        {"LF line ends", "one\ntwo\nthree\n", 0, {"one", "two", "three"}},
        {"CR line ends", "one\rtwo\rthree\r", 0, {"one", "two", "three"}},
        {"CR LF line ends", "one\r\ntwo\r\nthree\r\n", 0, {"one", "two", "three"}},
        {"last line without line end", "one\r\ntwo", 0, {"one", "two"}},
        {"empty lines between every kind of line end", "a\n\nb\r\r\nc\n\rd", 0, {"a", "", "b", "", "c", "", "d"}},
        {"Ctrl-Z in mid-line", "ab\r\ncd\x1a" "ef\r\ngh", 0, {"ab", "cd"}},
        {"Ctrl-Z at a line start", "ab\r\n\x1a" "cd\r\n", 0, {"ab"}},
        {"300-character line, then a short one", Letters100 + "\r\nshort", 0, {Letters100.substr(0, 80), "short"}},
        {"Ctrl-Z in the cut-off part of a long line", Letters100 + "\x1a\r\nnext", 3,
         {"   " + Letters100.substr(0, 77)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Convert(c.source, c.margin), Expected(c.lines));
    }
}

// Continued lines through the screen-free write, which shows nothing.
TEST_F(Writer, WrapContinuesLongLinesBehindTheirLastBlank) {
    const std::string a80(80, 'a'), a75(75, 'a'), b10(10, 'b');
    const LineCase cases[] = {
        {"short line stays", "kurz", 0, {"kurz"}},
        {"exactly 80 characters", a80, 0, {a80}},
        {"no blank: broken at the row's end", a80 + "xyz", 0, {a80, "xyz"}},
        {"broken behind the last blank, which is dropped", a75 + " " + b10, 0, {a75, b10}},
        {"blank right behind a full row", a80 + " b", 0, {a80, "b"}},
        {"each continuation with the margin", a80, 5, {"     " + a75, "     aaaaa"}},
        {"not cut at 255 characters", Letters100 + Letters100, 0,
         {Letters100.substr(0, 80), Letters100.substr(80, 80), Letters100.substr(160, 80),
          Letters100.substr(240, 60) + Letters100.substr(0, 20), Letters100.substr(20, 80),
          Letters100.substr(100, 80), Letters100.substr(180, 80), Letters100.substr(260, 40)}},
        {"a blanked control code is a blank", a75 + "\x1b" + b10, 0, {a75, b10}},
        {"a blank only at the row's start does not break", " " + a80, 0, {" " + std::string(79, 'a'), "a"}},
        {"line ends and Ctrl-Z as without wrapping", "x\r\ny\rz\n\x1aw", 0, {"x", "y", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(request.source, c.source);
        WriteOutcome outcome = WriteSelfListingAtPaths(request.source, request.target,
                                                       {(unsigned)c.margin, 0x17, 0x70, true}, {nullptr, nullptr});
        EXPECT_EQ(outcome.failed, WriteStep::Done);
        EXPECT_EQ(ReadFile(request.target), Expected(c.lines));
    }
}

TEST_F(Writer, ScreenFreeWriteTellsTheStepThatFailed) {
    WriteFile(request.source, "x");
    WriteOutcome outcome =
        WriteSelfListingAtPaths(request.source, "missing/OUT", {0, 0, 0, false}, {nullptr, nullptr});
    EXPECT_EQ(outcome.failed, WriteStep::CreateTarget);
    EXPECT_EQ(outcome.error, 3);
    outcome = WriteSelfListingAtPaths("gone.txt", request.target, {0, 0, 0, false}, {nullptr, nullptr});
    EXPECT_EQ(outcome.failed, WriteStep::OpenSource);
    EXPECT_EQ(outcome.error, 2);
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{request.source});
}

// A byte-order mark alone, of any of the three, is an empty text.
TEST_F(Writer, EmptySourceOrAByteOrderMarkAloneGivesThirteenThousandTwelveBytes) {
    for (std::string source : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
        SCOPED_TRACE(source.size());
        EXPECT_EQ(Convert(source), Expected({}));
    }
}

TEST_F(Writer, StoresTheColourBytesUnchangedAndTheTextStillStartsAt13000) {
    request.textColour = 26;
    request.helpColour = 0xCE;
    std::string file = Convert("x\r\n");
    ASSERT_EQ(file.size(), DocumentOffset + 3 + 12);
    EXPECT_EQ((uint8_t)file[TextColourOffset], 26);
    EXPECT_EQ((uint8_t)file[HelpColourOffset], 0xCE);
    EXPECT_EQ(file.substr(DocumentOffset, 3), "x\r\n");
    EXPECT_EQ(file.substr(0, TextColourOffset), ExpectedViewerArea(0, 0).substr(0, TextColourOffset));
}

TEST_F(Writer, FillerBehindTheViewerImageIsAllBlanks) {
    std::string file = Convert("x");
    std::string area = ExpectedViewerArea(0x17, 0x70);
    size_t imageEnd = area.find_last_not_of(' ', 12997) + 1;
    EXPECT_LE(imageEnd, ViewerImageLimit);
    EXPECT_EQ(file.substr(0, imageEnd), area.substr(0, imageEnd));
    EXPECT_EQ(file.substr(imageEnd, TextColourOffset - imageEnd), std::string(TextColourOffset - imageEnd, ' '));
}

TEST_F(Writer, OverwritingLeavesNoByteOfTheOldFile) {
    WriteFile(request.target, std::string(50000, 'X'));
    EXPECT_EQ(Convert("new\r\n"), Expected({"new"}));
}

TEST_F(Writer, TargetThatIsAlsoTheSourceIsConvertedFromItsOldContents) {
    request.target = request.source;
    EXPECT_EQ(Convert("first\nsecond\n", 2), Expected({"  first", "  second"}));
}

// In a directory the user may not write, the target would be written in
// place; when it is the source itself, emptying it would lose the document,
// so it is not written. In a child without the rights of root.
TEST_F(Writer, SourceIsNotWrittenInPlaceOverItself) {
    chmod(dir.Path().c_str(), 0777);
    mkdir("fest", 0755);
    WriteFile("fest/doc.txt", "Text\n");
    chmod("fest/doc.txt", 0666);
    chmod("fest", 0555);
    std::string got = AsOrdinaryUser([] {
        WriteOutcome outcome =
            WriteSelfListingAtPaths("fest/doc.txt", "fest/doc.txt", {0, 0x17, 0x70, false}, {nullptr, nullptr});
        return std::to_string((int)outcome.failed) + " " + std::to_string(outcome.error);
    });
    EXPECT_EQ(got, std::to_string((int)WriteStep::CreateTarget) + " 5");
    EXPECT_EQ(ReadFile("fest/doc.txt"), "Text\n");
}

TEST_F(Writer, WrittenFileMayBeRunAsTheUmaskAllows) {
    mode_t old = umask(027);
    Convert("x");
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(request.target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

TEST_F(Writer, RoomReservedForTheTextIsGivenBackWhenTheLinesAreCut) {
    std::string source;
    for (int i = 0; i < 4000; ++i) source += std::string(1000, 'w') + "\r\n";
    std::string file = Convert(source);
    EXPECT_EQ(file.size(), DocumentOffset + 4000u * 82 + 12);
    struct stat st;
    ASSERT_EQ(stat(request.target.c_str(), &st), 0);
    EXPECT_LT((long long)st.st_blocks * 512, (long long)file.size() + (1 << 20)) << "the source's size stays allocated";
}

TEST_F(Writer, SizeFollowsTheFormulaAndLinesMatchTheLiteralRulesOnMixedInput) {
    std::mt19937 random(1991);
    std::string source;
    // About 3.5 MB: several read stretches, lines of every length class, and
    // all three line ends; Ctrl-Z only at the very end.
    while (source.size() < 3500000) {
        int kind = random() % 100;
        size_t length = kind < 70 ? random() % 80 : kind < 90 ? 80 + random() % 200 : 255 + random() % 3000;
        for (size_t i = 0; i < length; ++i) {
            int r = random() % 64;
            char control = (char)(14 + random() % 17);  // 14 to 31 without Ctrl-Z
            if (control >= 26) ++control;
            source += r == 0 ? '\t' : r == 1 ? control : r == 2 ? (char)(128 + random() % 128) : (char)('A' + random() % 58);
        }
        int end = random() % 3;
        source += end == 0 ? "\r\n" : end == 1 ? "\n" : "\r";
    }
    source += "tail\x1a" "ignored\r\n";
    for (int margin : {0, 7}) {
        SCOPED_TRACE(margin);
        std::string file = Convert(source, margin);
        auto lines = ReferenceLines(source, margin);
        ASSERT_GT(lines.size(), 10000u);
        size_t size = DocumentOffset + 12;
        for (auto& l : lines) size += l.size() + 2;
        EXPECT_EQ(file.size(), size);
        EXPECT_TRUE(file == Expected(lines)) << "contents differ from the literal conversion";
    }
}

TEST_F(Writer, LineEndsSplitAcrossReadStretchesCountOnce) {
    // A line that fills the first stretch of the source up to its CR, whose LF
    // comes first in the next stretch; then a LF-ended line across the next
    // border.
    const size_t stretch = 1u << 20;
    std::string source(stretch - 1, 'a');
    source += "\r\nb";
    source += std::string(stretch - 3, 'c');
    source += "\nlast";
    std::string file = Convert(source);
    EXPECT_EQ(file, Expected({std::string(80, 'a'), "b" + std::string(79, 'c'), "last"}));
}

// The progress row as the console would write it, line after line, on the
// row of the text area where the writer wrote it.
int progressRow = 0, progressLines = 0;
int ProgressByConsole(int, char**) {
    static uint8_t arena[64 * 1024];
    ToolkitStart(arena, sizeof arena);
    SetTextWindow(6, 8, 75, 20);
    MoveCursor(1, progressRow - 7);
    uint16_t counter = 0;
    for (int i = 0; i < progressLines; ++i) {
        WriteText("Bearbeite Zeile  : "_cp);
        WriteNumber(++counter);
        WriteChar(13);
    }
    return 0;
}

int RowHolding(const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (memory::RowText(row).find(text) != std::string::npos) return row;
    return 0;
}

TEST_F(Writer, ProgressRowIsWhatRewritingItForEveryLineGives) {
    for (int lines : {1, 9, 10, 1000, 65537, 600000}) {  // the last over several read stretches
        SCOPED_TRACE(lines);
        std::string source;
        for (int i = 0; i < lines; ++i) source += "z\n";
        Convert(source);
        progressRow = RowHolding("Bearbeite Zeile  : ");
        ASSERT_GT(progressRow, 7);
        std::string shown = memory::RowText(progressRow);
        int cursorRow = BiosCursorRow(), cursorColumn = BiosCursorColumn();
        progressLines = lines;
        memory::Reset();
        memory::Run(ProgressByConsole);
        EXPECT_EQ(shown, memory::RowText(progressRow));
        EXPECT_EQ(cursorRow, BiosCursorRow());
        EXPECT_EQ(cursorColumn, BiosCursorColumn());
    }
}

TEST_F(Writer, MoreThan65535LinesAreAllConverted) {
    std::string source;
    for (int i = 0; i < 70000; ++i) source += std::to_string(i) + "\r\n";
    std::string file = Convert(source);
    std::string text = file.substr(DocumentOffset);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 70002);
    EXPECT_NE(text.find("\r\n69999\r\n\r\n--Ende--\r\n"), std::string::npos);
}

// Writes that the file size limit stops: the old target stays, nothing is
// left behind, and operator error 15 says so.
class WriterWithSizeLimit : public Writer {
protected:
    void SetUp() override {
        Writer::SetUp();
        getrlimit(RLIMIT_FSIZE, &saved);
    }
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &saved);
        Writer::TearDown();
    }
    memory::ProgramEnd ConvertLimited(const std::string& source, rlim_t limit) {
        WriteFile(request.source, source);
        WriteFile(request.target, "old target");
        rlimit small = saved;
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
        auto end = RunWriter();
        setrlimit(RLIMIT_FSIZE, &saved);
        return end;
    }
    static int OperatorErrorAlarms() {
        int n = 0;
        for (auto& t : memory::Tones()) n += t.hz == 500 && t.lengthMs == 290;
        return n;
    }
    rlimit saved;
};

TEST_F(WriterWithSizeLimit, FailedWriteOfTheLinesKeepsTheOldTarget) {
    std::string source;
    for (int i = 0; i < 200000; ++i) source += "line of text\n";
    auto end = ConvertLimited(source, 100000);
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(request.target), "old target");
    EXPECT_EQ(DirectoryNames(dir.Path()).size(), 2u);
    EXPECT_EQ(OperatorErrorAlarms(), 1);
}

TEST_F(WriterWithSizeLimit, FailedWriteOfTheViewerAreaCountsLikeIt) {
    auto end = ConvertLimited("short\r\n", 5000);
    EXPECT_EQ(end.code, 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(request.target), "old target");
    EXPECT_EQ(DirectoryNames(dir.Path()).size(), 2u);
    EXPECT_EQ(OperatorErrorAlarms(), 1);
}

TEST_F(Writer, TargetThatCannotBeCreatedGivesTheFileErrorScreen) {
    WriteFile(request.source, "x");
    request.target = "missing/OUT.EXE";
    auto end = RunWriter();
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(TrimmedRow(8), "Es trat ein Fehler bei der Bearbeitung der Ziel-Datei auf!");
    EXPECT_EQ(TrimmedRow(10), "Quelldatei   : " + request.source);
    EXPECT_EQ(TrimmedRow(11), "");
}

TEST_F(Writer, SourceThatCannotBeOpenedLeavesNoTemporaryFile) {
    request.source = "gone.txt";
    auto end = RunWriter();
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(TrimmedRow(8), "Es trat ein Fehler bei der Bearbeitung der Quell-Datei auf!");
    EXPECT_TRUE(DirectoryNames(dir.Path()).empty());
}

TEST_F(Writer, ProgressLinesGoIntoTheTextArea) {
    Convert("a\nb\nc\n");
    // Rows 8 to 20 are the text area (columns 6 to 75); the writer starts on its first row.
    EXPECT_EQ(TrimmedRow(8), "");
    EXPECT_EQ(TrimmedRow(9), "     Schreibe nun " + request.source + " nach " + request.target);
    EXPECT_EQ(TrimmedRow(10), "     Wandle TABs um und addiere den linken Rand ...");
    EXPECT_EQ(TrimmedRow(11), "     Lese Codepage 437 ohne Umwandlung ...");
    EXPECT_EQ(TrimmedRow(12), "");
    EXPECT_EQ(TrimmedRow(13), "     Bearbeite Zeile  : 3");
}


// A conversion ended by a signal while it writes leaves the directory as it
// was: the old target byte for byte and no other entry, with the unnamed new
// file (even SIGKILL) and with the named one of file systems that lack
// unnamed files, for every ending signal. The source is one endless line of
// sparse zeros, which takes seconds to read.
TEST_F(Writer, SignalWhileWritingLeavesTheDirectoryAsItWas) {
    WriteFile(request.target, "old target");
    int fd = open(request.source.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, (off_t)16 << 30), 0);
    close(fd);
    std::vector<std::string> before = DirectoryNames(dir.Path());
    std::sort(before.begin(), before.end());
    for (bool unnamed : {true, false}) {
        std::vector<int> signals;
        ForEachEndingSignal([&signals](int s) { signals.push_back(s); });
        if (unnamed) signals.push_back(SIGKILL);  // nothing to remove, so nothing to leave
        for (int signal : signals) {
            SCOPED_TRACE(std::string(unnamed ? "unnamed " : "named ") + strsignal(signal));
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // The signal as a shell started from a terminal gives it, whatever this test inherited;
                // no core file in the directory.
                ::signal(signal, SIG_DFL);
                sigset_t set;
                sigemptyset(&set);
                sigaddset(&set, signal);
                sigprocmask(SIG_UNBLOCK, &set, nullptr);
                rlimit noCore = {0, 0};
                setrlimit(RLIMIT_CORE, &noCore);
                UnnamedTemporaryFiles = unnamed;
                RunWriter();
                _exit(0);
            }
            bool writing = false;
            for (int i = 0; i < 5000 && !writing; ++i) {
                writing = WritesInto(pid, dir.Path(), request.source);
                if (!writing) usleep(1000);
            }
            EXPECT_TRUE(writing);
            kill(pid, signal);
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            std::vector<std::string> after = DirectoryNames(dir.Path());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, before);
            EXPECT_EQ(ReadFile(request.target), "old target");
        }
    }
}

// A source that another program cuts short while it is read is a failed
// conversion: the old target stays and nothing else is left.
TEST_F(Writer, SourceCutShortWhileReadIsAFailedRead) {
    WriteFile(request.target, "old target");
    std::string line(99, 'x');
    std::string source;
    while (source.size() < (3u << 20)) source += line + "\n";
    WriteFile(request.source, source);
    static std::string cutSource;
    cutSource = request.source;
    WriteOutcome outcome = WriteSelfListingAtPaths(request.source, request.target, {0, 0x17, 0x70, false},
                                                   {nullptr, [](uint64_t, uint64_t) {
                                                        if (truncate(cutSource.c_str(), 1000) != 0) abort();
                                                    }});
    EXPECT_EQ(outcome.failed, WriteStep::ReadSource);
    EXPECT_EQ(ReadFile(request.target), "old target");
    EXPECT_EQ(DirectoryNames(dir.Path()).size(), 2u);
}


// A device or a pipe is no document: refused at the opening, without waiting
// for a writer to the pipe and without reading /dev/zero forever.
TEST_F(Writer, SourceThatIsNoOrdinaryFileIsNotOpened) {
    ASSERT_EQ(mkfifo("pipe.txt", 0644), 0);
    for (std::string source : {std::string("/dev/zero"), std::string("pipe.txt")}) {
        SCOPED_TRACE(source);
        WriteOutcome outcome = WriteSelfListingAtPaths(source, request.target, {0, 0x17, 0x70, false}, {nullptr, nullptr});
        EXPECT_EQ(outcome.failed, WriteStep::OpenSource);
        EXPECT_EQ(outcome.error, 5);
        EXPECT_FALSE(Exists(request.target));
    }
}
}  // namespace
