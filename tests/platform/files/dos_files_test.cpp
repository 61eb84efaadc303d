// File services: groups that are checked once, buffered writing and block
// reading, failing writes, and replacing a file through a temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>

#include "platform/files/dos_files.h"
#include "platform/files/dos_names.h"
#include "platform/core/exit_path.h"
#include "tests/support/memory_backend.h"
#include "tests/platform/files/dos_test_support.h"

using namespace dostest;

namespace {

class FileTest : public TempDirTest {
protected:
    bool NoTemporaryLeft() {
        for (const std::string& n : Listing(dir))
            if (n.rfind(".~brevikon-", 0) == 0) return false;
        return true;
    }
};

TEST_F(FileTest, FailureInsideAGroupStopsItsLaterSteps) {
    DosFile f;
    OpenForReading(f, "FEHLT.TXT"_cp);
    EXPECT_EQ(f.error, 2);
    char b[8];
    EXPECT_EQ(ReadBytes(f, b, sizeof b), 0u);
    WriteBytes(f, "x", 1);
    CloseFile(f);
    EXPECT_EQ(f.error, 2);  // the first failure is what the group reports

    OpenForReading(f, "FEHLT\\X.TXT"_cp);
    EXPECT_EQ(f.error, 3);
    mkdir("Ordner", 0755);
    OpenForReading(f, "ORDNER"_cp);
    EXPECT_EQ(f.error, 5);
    CreateFile(f, "ordner"_cp);
    EXPECT_EQ(f.error, 5);
    OpenForAppending(f, "NEU.TXT"_cp);
    EXPECT_EQ(f.error, 2);
    CloseFile(f);
    EXPECT_EQ(f.error, 2);

    DosFile never;
    CloseFile(never);
    EXPECT_EQ(never.error, 6);
}

TEST_F(FileTest, WritesAndReadsThroughEveryPath) {
    WriteFile("Bücher.txt", "old contents that are longer");
    DosFile f;
    CreateFile(f, "BÜCHER.TXT"_cp);  // truncates the file the name means
    WriteBytes(f, "head|", 5);
    std::string expected = "head|";
    for (int i = 0; i < 300000; ++i) {
        std::string line = "Zeile " + std::to_string(i) + "\r\n";
        WriteBuffered(f, line.data(), line.size());
        expected += line;
    }
    uint8_t* room = ReserveBuffered(f, 4);
    ASSERT_NE(room, nullptr);
    memcpy(room, "tail", 4);
    CommitBuffered(f, 4);
    expected += "tail";
    std::string big(3 * FileBufferSize, 'B');  // larger than the buffer: written through
    WriteBuffered(f, big.data(), big.size());
    expected += big;
    EXPECT_EQ(FileSize(f), (int64_t)expected.size());
    CloseFile(f);
    ASSERT_EQ(f.error, 0);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"Bücher.txt"}));
    EXPECT_EQ(ReadFile("Bücher.txt"), expected);

    OpenForReading(f, "bücher.txt"_cp);
    EXPECT_EQ(FileSize(f), (int64_t)expected.size());
    std::string back;
    for (ByteBlock b = ReadBlock(f); b.size; b = ReadBlock(f)) back.append((const char*)b.data, b.size);
    EXPECT_EQ(f.error, 0);
    EXPECT_EQ(back, expected);
    Seek(f, 5);
    char word[6] = {};
    ReadRecord(f, word, 5);
    EXPECT_EQ(std::string(word), "Zeile");
    Seek(f, (int64_t)expected.size() - 2);
    ReadRecord(f, word, 5);  // only two bytes left: a short record
    EXPECT_EQ(f.error, 100);
    CloseFile(f);
    EXPECT_EQ(f.error, 100);

    OpenForAppending(f, "BÜCHER.TXT"_cp);
    WriteBuffered(f, "+", 1);
    CloseFile(f);
    EXPECT_EQ(f.error, 0);
    OpenForReadWrite(f, "Bücher.TXT"_cp);
    Seek(f, 0);
    WriteBytes(f, "HEAD", 4);
    char first[6] = {};
    EXPECT_EQ(ReadBytes(f, first, 5), 5u);
    CloseFile(f);
    EXPECT_EQ(f.error, 0);
    EXPECT_EQ(std::string(first), "|Zeil");
    std::string onDisk = ReadFile("Bücher.txt");
    EXPECT_EQ(onDisk.substr(0, 4), "HEAD");
    EXPECT_EQ(onDisk.back(), '+');

    CreateFile(f, "Neu.Dat"_cp);  // no such file under any spelling: created as given
    CloseFile(f);
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"Bücher.txt", "Neu.Dat"}));
}

TEST_F(FileTest, WritesBeyondTheFileSizeLimitAreReported) {
    // The limit applies in a child only; the signal it raises must not end it.
    std::vector<long> got = InChild([] {
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<long> r;
        DosFile f;
        CreateFile(f, "GROSS.TXT"_cp);
        std::string line(100, 'x');
        for (int i = 0; i < 100; ++i) WriteBuffered(f, line.data(), line.size());
        r.push_back(f.error);  // still in the buffer
        CloseFile(f);
        r.push_back(f.error);
        CreateFile(f, "DIREKT.TXT"_cp);
        std::string block(10000, 'y');
        WriteBytes(f, block.data(), block.size());
        r.push_back(f.error);
        WriteBytes(f, "z", 1);  // a later step does nothing
        CloseFile(f);
        r.push_back(f.error);
        return r;
    });
    EXPECT_EQ(got, (std::vector<long>{0, 101, 101, 101}));
    EXPECT_EQ(ReadFile("DIREKT.TXT").size(), 4096u);
}

TEST_F(FileTest, FullDiskIsReported) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    DosFile f;
    OpenForAppending(f, Cp("/dev/full"));
    ASSERT_EQ(f.error, 0);
    WriteBuffered(f, "abc", 3);
    CloseFile(f);
    EXPECT_EQ(f.error, 101);
}

// Writes the new target through a temporary file; fails on the way when asked.
uint16_t WriteThroughTemporary(StringRef target, const std::string& contents, bool fail, uint16_t& writeError) {
    DosFile f;
    TemporaryFile temp;
    CreateTemporaryFile(f, target, temp);
    StartReplacement(f, temp);
    if (f.error) {
        writeError = f.error;
        return f.error;
    }
    WriteBytes(f, contents.data(), contents.size() / 2);
    WriteBuffered(f, contents.data() + contents.size() / 2, contents.size() - contents.size() / 2);
    FlushFile(f);
    if (fail) f.error = 101;  // as a failed write leaves it
    writeError = f.error;
    if (f.error) {
        DiscardTemporaryFile(f, temp);
        return writeError;
    }
    return CommitTemporaryFile(f, temp);
}

// Both kinds of new file: unnamed where the file system has them, named as
// the fallback elsewhere.
class ReplacementTest : public FileTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        FileTest::SetUp();
        UnnamedTemporaryFiles = GetParam();
    }
    void TearDown() override {
        UnnamedTemporaryFiles = true;
        FileTest::TearDown();
    }
};
INSTANTIATE_TEST_SUITE_P(Unnamed, ReplacementTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Named, ReplacementTest, ::testing::Values(false));

TEST_P(ReplacementTest, ReplacesTheTargetOnlyOnSuccess) {
    umask(022);
    WriteFile("Ziel.exe", "old target");
    uint16_t writeError = 0;
    EXPECT_EQ(WriteThroughTemporary("ZIEL.EXE"_cp, "new contents", true, writeError), 101);
    EXPECT_EQ(ReadFile("Ziel.exe"), "old target");
    EXPECT_TRUE(NoTemporaryLeft());

    EXPECT_EQ(WriteThroughTemporary("ZIEL.EXE"_cp, "new contents", false, writeError), 0);
    EXPECT_EQ(ReadFile("Ziel.exe"), "new contents");
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"Ziel.exe"}));
    struct stat st;
    ASSERT_EQ(stat("Ziel.exe", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);  // was 0644: execute where it could be read

    chmod("Ziel.exe", 0600);
    EXPECT_EQ(WriteThroughTemporary("ZIEL.EXE"_cp, "private", false, writeError), 0);
    ASSERT_EQ(stat("Ziel.exe", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);  // stays private

    umask(027);
    EXPECT_EQ(WriteThroughTemporary("Neu.exe"_cp, "fresh", false, writeError), 0);
    ASSERT_EQ(stat("Neu.exe", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    umask(022);
}

TEST_P(ReplacementTest, FailsWhenTheWriteLimitIsHit) {
    WriteFile("Ziel.exe", "old target");
    std::vector<long> got = InChild([] {
        struct rlimit limit = {8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
        uint16_t writeError = 0;
        long result = WriteThroughTemporary("ZIEL.EXE"_cp, std::string(100000, 'n'), false, writeError);
        return std::vector<long>{result, writeError};
    });
    EXPECT_EQ(got, (std::vector<long>{101, 101}));
    EXPECT_EQ(ReadFile("Ziel.exe"), "old target");
    EXPECT_TRUE(NoTemporaryLeft());
}

TEST_P(ReplacementTest, RefusesWhatMayNotBeReplaced) {
    mkdir("Ordner", 0755);
    uint16_t writeError = 0;
    EXPECT_EQ(WriteThroughTemporary("ORDNER"_cp, "x", false, writeError), 5);
    EXPECT_EQ(WriteThroughTemporary("FEHLT\\NEU.EXE"_cp, "x", false, writeError), 3);
    WriteFile("nur-lesen.exe", "keep", 0444);
    std::vector<long> got = InChild(
        [] {
            uint16_t e = 0;
            return std::vector<long>{WriteThroughTemporary("NUR-LESEN.EXE"_cp, "x", false, e)};
        },
        true);
    EXPECT_EQ(got, (std::vector<long>{5}));
    EXPECT_EQ(ReadFile("nur-lesen.exe"), "keep");
    EXPECT_TRUE(NoTemporaryLeft());
}

TEST_P(ReplacementTest, ReplacesWhatALinkPointsTo) {
    mkdir("echt", 0755);
    WriteFile("echt/ziel.exe", "old");
    ASSERT_EQ(symlink("echt/ziel.exe", "link.exe"), 0);
    uint16_t writeError = 0;
    EXPECT_EQ(WriteThroughTemporary("LINK.EXE"_cp, "new", false, writeError), 0);
    struct stat st;
    ASSERT_EQ(lstat("link.exe", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile("echt/ziel.exe"), "new");
}

TEST_P(ReplacementTest, KeepsItsPlaceWhenTheCurrentDirectoryChanges) {
    mkdir("anderswo", 0755);
    WriteFile("Ziel.exe", "old");
    DosFile f;
    TemporaryFile temp;
    CreateTemporaryFile(f, "ZIEL.EXE"_cp, temp);
    WriteBytes(f, "new", 3);
    ASSERT_EQ(f.error, 0);
    ASSERT_EQ(chdir("anderswo"), 0);
    EXPECT_EQ(CommitTemporaryFile(f, temp), 0);
    EXPECT_EQ(ReadFile(Path("Ziel.exe")), "new");
    EXPECT_EQ(Listing(Path("anderswo")), std::vector<std::string>{});
    EXPECT_TRUE(NoTemporaryLeft());
}

// A link that points nowhere is no target to write through: it stays.
TEST_P(ReplacementTest, RefusesALinkThatPointsNowhere) {
    ASSERT_EQ(symlink("nirgends/ziel.exe", "link.exe"), 0);
    uint16_t writeError = 0;
    EXPECT_EQ(WriteThroughTemporary("LINK.EXE"_cp, "new", false, writeError), 5);
    char target[64] = {};
    ASSERT_GT(readlink("link.exe", target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "nirgends/ziel.exe");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"link.exe"});
}

// In a directory the user may not write, a target the user may write is
// written in place (it keeps its owner and permission bits); a new target
// cannot be made there. Run without the rights of root, whom no mode bits stop.
TEST_P(ReplacementTest, WritesInPlaceWhereTheDirectoryIsReadOnly) {
    mkdir("fest", 0755);
    WriteFile("fest/ziel.exe", "old target", 0666);
    chmod("fest", 0555);
    std::vector<long> got = InChild(
        [] {
            uint16_t e = 0;
            long replaced = WriteThroughTemporary("FEST/ZIEL.EXE"_cp, "new contents", false, e);
            long created = WriteThroughTemporary("FEST/NEU.EXE"_cp, "x", false, e);
            return std::vector<long>{replaced, created};
        },
        true);
    EXPECT_EQ(got, (std::vector<long>{0, 5}));
    EXPECT_EQ(ReadFile("fest/ziel.exe"), "new contents");
    EXPECT_EQ(Listing(Path("fest")), std::vector<std::string>{"ziel.exe"});
    struct stat st;
    ASSERT_EQ(stat("fest/ziel.exe", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

// The unnamed file has no name to leave behind: before the commit the
// directory holds only what it held.
TEST_F(FileTest, UnnamedNewFileIsNotInTheDirectoryBeforeTheCommit) {
    WriteFile("Ziel.exe", "old");
    DosFile f;
    TemporaryFile temp;
    CreateTemporaryFile(f, "ZIEL.EXE"_cp, temp);
    ASSERT_EQ(f.error, 0);
    WriteBytes(f, "new", 3);
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"Ziel.exe"});
    EXPECT_TRUE(temp.path.empty());
    EXPECT_EQ(CommitTemporaryFile(f, temp), 0);
    EXPECT_EQ(ReadFile("Ziel.exe"), "new");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"Ziel.exe"});
}

// A signal that ends the program while a named temporary file is open
// removes the file and then reaches the handler that was there before (the
// terminal backend puts the terminal back in its own).
volatile sig_atomic_t previousHandlerRan = 0;

TEST_F(FileTest, SignalRemovesTheNamedTemporaryFileAndReachesTheHandlerBefore) {
    std::vector<long> got = InChild([] {
        struct sigaction a;
        memset(&a, 0, sizeof a);
        a.sa_handler = [](int) { previousHandlerRan = 1; };
        sigaction(SIGUSR1, &a, nullptr);
        UnnamedTemporaryFiles = false;
        DosFile f;
        TemporaryFile temp;
        CreateTemporaryFile(f, "ZIEL.EXE"_cp, temp);
        long created = access(temp.path.c_str(), F_OK) == 0;
        raise(SIGUSR1);
        long left = access(temp.path.c_str(), F_OK) == 0;
        return std::vector<long>{created, left, previousHandlerRan};
    });
    EXPECT_EQ(got, (std::vector<long>{1, 0, 1}));
    EXPECT_TRUE(NoTemporaryLeft());
}

// A program that ends while its temporary file is still open.
int EndsWhileWriting(int, char**) {
    static DosFile f;
    static TemporaryFile temp;
    CreateTemporaryFile(f, "ABBRUCH.EXE"_cp, temp);
    WriteBytes(f, "partial", 7);
    ExitProgram(1);
}

TEST_F(FileTest, NamedTemporaryFileIsRemovedWhenTheProgramEnds) {
    UnnamedTemporaryFiles = false;
    memory::Reset();
    ExitPathStart();
    memory::ProgramEnd end = memory::Run(EndsWhileWriting);
    EXPECT_EQ(end.code, 1);
    EXPECT_TRUE(NoTemporaryLeft());
    EXPECT_EQ(Listing(dir), std::vector<std::string>{});
    EXPECT_EQ(ExitProc, nullptr);
    UnnamedTemporaryFiles = true;
}

}  // namespace
