// Finding files along the search path, whether a name exists, and the
// process services (parameters, environment, own path).
#include <gtest/gtest.h>

#include "platform/files/dos_directories.h"
#include "platform/files/dos_files.h"
#include "tests/support/memory_backend.h"
#include "platform/files/path_lookup.h"
#include "platform/core/process.h"
#include "platform/core/system_files.h"
#include "tests/platform/files/dos_test_support.h"

using namespace dostest;

namespace {

// Sets up a small tree with the directories bin, texte and arbeit, and makes arbeit the current
// one. The search therefore has a place to start that is on no PATH unless a test puts it there.
class PathLookupTest : public TempDirTest {
protected:
    // The temporary directory in upper case, because a name that is found comes back in upper case
    // from its root on.
    std::string upperDir;
    void SetUp() override {
        TempDirTest::SetUp();
        // Only a to z are raised, by the 32 that separates the two cases in ASCII. Bytes of other
        // characters stay as they are.
        for (char c : dir) upperDir += (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
        mkdir("bin", 0755);
        mkdir("texte", 0755);
        mkdir("arbeit", 0755);
        // This comes last, as the three names above are relative to the temporary directory. From
        // here on a bare name such as "Notiz" lands in arbeit, while Path() still counts from the
        // top.
        ASSERT_EQ(chdir("arbeit"), 0);
    }
    // Looks the name up in place, as the callers pass one variable for both.
    bool Find(const std::string& name, std::string& result) {
        String s = Cp(name);
        bool found = FindOnPath(s, s);
        // Turned back into UTF-8 so that the tests can compare with names as they are written in
        // this source.
        result = Cp437ToUtf8(s);
        return found;
    }
    // The first bytes of the file a full name opens, through the file
    // services; "<error>" when they fail.
    static std::string ReadThroughFileServices(const std::string& full, unsigned count) {
        DosFile f;
        OpenForReading(f, Cp(full));
        // Zeroed so that the text ends after the bytes read. This holds for a count of up to 7;
        // the tests ask for 4 and 5.
        char b[8] = {};
        ReadBytes(f, b, count);
        CloseFile(f);
        return f.error ? "<error>" : std::string(b);
    }
};

TEST_F(PathLookupTest, CurrentDirectoryComesBeforeThePath) {
    // Both files have the same name but different contents, so the text read at the end tells
    // which one was opened. PATH does not name arbeit, so a hit there can only come from the
    // current directory.
    WriteFile(Path("arbeit/notes.txt"), "here");
    WriteFile(Path("texte/notes.txt"), "there");
    SetEnvironment({"PATH=" + dir + "/bin:" + dir + "/texte"});
    std::string full;
    EXPECT_TRUE(Find("NOTES.TXT", full));
    EXPECT_EQ(full, upperDir + "/ARBEIT/NOTES.TXT");
    // The full name opens the file it names.
    EXPECT_EQ(ReadThroughFileServices(full, 4), "here");
}

TEST_F(PathLookupTest, FindsLowerCaseFileAlongThePathAsUpperCaseFullName) {
    WriteFile(Path("texte/notes.txt"), "there");
    // Awkward entries on purpose: two empty ones, one with a slash at its end and one with a
    // backslash. bin holds no such file, so the search has to reach the last entry, whose
    // backslash comes back as a slash.
    SetEnvironment({"HOME=/x", "PATH=::" + dir + "/bin/:" + dir + "\\texte"});
    std::string full;
    EXPECT_TRUE(Find("NOTES.TXT", full));
    EXPECT_EQ(full, upperDir + "/TEXTE/NOTES.TXT");
    EXPECT_EQ(ReadFile(Path("texte/notes.txt")), "there");
    EXPECT_TRUE(Find("notes.txt", full));
    EXPECT_EQ(full, upperDir + "/TEXTE/NOTES.TXT");
    // A relative name with a path of its own is tried behind each entry too.
    mkdir(Path("texte/alt").c_str(), 0755);
    WriteFile(Path("texte/alt/brief.txt"), "b");
    EXPECT_TRUE(Find("ALT\\BRIEF.TXT", full));
    EXPECT_EQ(full, upperDir + "/TEXTE/ALT/BRIEF.TXT");
}

TEST_F(PathLookupTest, DirectoriesAreNeverFoundHiddenFilesAre) {
    // The name is a directory both in arbeit and in bin. The search must pass over the two and go
    // on, which the file written into texte further down shows.
    mkdir("Notiz", 0755);
    mkdir(Path("bin/Notiz").c_str(), 0755);
    SetEnvironment({"PATH=" + dir + "/bin:" + dir + "/texte"});
    std::string full;
    EXPECT_FALSE(Find("NOTIZ", full));
    EXPECT_EQ(full, "NOTIZ");
    WriteFile(Path("texte/notiz"), "file");
    EXPECT_TRUE(Find("NOTIZ", full));
    EXPECT_EQ(full, upperDir + "/TEXTE/NOTIZ");
    WriteFile(".brevikon.cfg", "cfg");
    EXPECT_TRUE(Find(".BREVIKON.CFG", full));
    EXPECT_EQ(full, upperDir + "/ARBEIT/.BREVIKON.CFG");
}

TEST_F(PathLookupTest, NothingFoundGivesTheNameBackUnchanged) {
    WriteFile(Path("texte/notes.txt"), "there");
    SetEnvironment({"PATH=" + dir + "/bin:" + dir + "/texte"});
    std::string full;
    // Mixed case shows that the name is raised to upper case only when something is found.
    EXPECT_FALSE(Find("Fehlt.Txt", full));
    EXPECT_EQ(full, "Fehlt.Txt");
    EXPECT_FALSE(Find("", full));
    EXPECT_EQ(full, "");
    String name = Cp("c:quelle\\Fehlt.txt");  // separate variables work the same
    // Filled beforehand, so that a failed search is seen to overwrite the result with the name,
    // drive and backslash included.
    String result = Cp("previous");
    EXPECT_FALSE(FindOnPath(name, result));
    EXPECT_EQ(Bytes(result), "c:quelle\\Fehlt.txt");
    // An empty or missing PATH: only the name itself is tried.
    for (auto env : {std::vector<std::string>{"PATH="}, std::vector<std::string>{}}) {
        SetEnvironment(env);
        EXPECT_FALSE(Find("NOTES.TXT", full));
        EXPECT_EQ(full, "NOTES.TXT");
        // Without a PATH the file in texte is still reached by a relative name. The ".." is
        // resolved: from arbeit it leads to /TEXTE/NOTES.TXT with no trace of ARBEIT.
        EXPECT_TRUE(Find("..\\TEXTE\\NOTES.TXT", full));
        EXPECT_EQ(full, upperDir + "/TEXTE/NOTES.TXT");
    }
}

TEST_F(PathLookupTest, LongNamesComeBackWhole) {
    std::string deep = Path("texte");
    // Each round adds 12 characters and makes one more level, since mkdir creates only the last
    // part of a path. The loop stops at 120 or more, so with the 10 of "/Datei.txt" the full name
    // has at least 130.
    while (deep.size() < 120) {
        deep += "/Verzeichnis";
        mkdir(deep.c_str(), 0755);
    }
    WriteFile(deep + "/Datei.txt", "deep");
    SetEnvironment({"PATH=" + deep});
    std::string full;
    EXPECT_TRUE(Find("DATEI.TXT", full));
    std::string expected;
    for (char c : deep + "/Datei.txt") expected += (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
    EXPECT_EQ(full, expected);
    EXPECT_GT(full.size(), 79u);
}

TEST_F(PathLookupTest, UmlautNameOnDiskFoundAsTyped) {
    WriteFile(Path("texte/Bücher.txt"), "Regal");
    SetEnvironment({"PATH=" + dir + "/texte"});
    std::string full;
    // The disk has a small ü in UTF-8, the name typed a capital one in code page 437. Both the
    // search and the file services have to treat them as the same letter.
    EXPECT_TRUE(Find("BÜCHER.TXT", full));
    EXPECT_EQ(full, upperDir + "/TEXTE/BÜCHER.TXT");
    EXPECT_EQ(ReadThroughFileServices(full, 5), "Regal");
}

class FileExistsTest : public TempDirTest {};

TEST_F(FileExistsTest, FilesAndDirectoriesExistPatternsNever) {
    WriteFile("Brief.txt", "x");
    WriteFile(".versteckt", "x");
    mkdir("Ordner", 0755);
    EXPECT_TRUE(FileExists("BRIEF.TXT"_cp));
    EXPECT_TRUE(FileExists(Cp("C:" + dir + "\\brief.txt")));
    EXPECT_TRUE(FileExists(".VERSTECKT"_cp));
    EXPECT_TRUE(FileExists("ORDNER"_cp));
    // Brief.txt would match this pattern and the next one, so the answer is no because of the
    // wildcards and not for want of a file.
    EXPECT_FALSE(FileExists("*.TXT"_cp));
    EXPECT_FALSE(FileExists("BRIEF.TX?"_cp));
    EXPECT_FALSE(FileExists("FEHLT.TXT"_cp));
    EXPECT_FALSE(FileExists("FEHLT\\BRIEF.TXT"_cp));
    EXPECT_FALSE(FileExists(""_cp));
}

// Packs four checks into one exit code: ten times the number of parameters, then 1, 2 and 4 for
// the three comparisons. With two parameters and all of them true it gives 20 + 1 + 2 + 4 = 27.
// The euro sign, which code page 437 lacks, has to arrive as the byte A8.
int ShowParameters(int, char**) {
    return ParamCount() * 10 + (Bytes(ParamStr(1)) == Bytes("Bücher.txt"_cp)) + 2 * (ParamStr(3).len == 0) +
           4 * (Bytes(ParamStr(2)) == "x\xA8");
}

TEST(Process, ParametersEnvironmentAndOwnPath) {
    memory::Reset();
    EXPECT_EQ(memory::Run(ShowParameters, {"Bücher.txt", "x€"}).code, 27);

    char* args[] = {(char*)"prog", nullptr};
    // PATHX stands ahead of PATH in the environment, so a lookup that compared only the beginning
    // of a name would return "no". Asking for PAT below tests the opposite case.
    std::string home = "HOME=/home/jörg", pathx = "PATHX=no", path = "PATH=/bin:/usr/bin";
    char* env[] = {pathx.data(), home.data(), path.data(), nullptr};
    ProcessStart(1, args, env);
    EXPECT_EQ(ParamCount(), 0);
    EXPECT_EQ(Bytes(EnvironmentValue("HOME")), Bytes("/home/jörg"_cp));
    EXPECT_EQ(Bytes(EnvironmentValue("PATH")), "/bin:/usr/bin");
    EXPECT_STREQ(EnvironmentBytes("PATH"), "/bin:/usr/bin");
    EXPECT_EQ(EnvironmentBytes("PAT"), nullptr);
    EXPECT_EQ(EnvironmentValue("NONE").len, 0);

    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self);
    ASSERT_GT(n, 0);
    char buffer[4096];
    EXPECT_EQ(OwnPathBytes(buffer, sizeof buffer), (unsigned)n);
    // readlink writes no terminating zero, hence the length for self. buffer is read up to its
    // zero, so OwnPathBytes has to write one.
    EXPECT_EQ(std::string(buffer), std::string(self, (size_t)n));
    EXPECT_EQ(Bytes(OwnPath()), Bytes(Cp(std::string(self, (size_t)n))));
    EXPECT_EQ(Bytes(ParamStr(0)), Bytes(OwnPath()));
    EXPECT_EQ(OwnPathBytes(buffer, 4), 0u);  // does not fit
    // The arrays and strings handed over above end with this test, so the process services are
    // started again with no arguments and no environment.
    ProcessStart(0, nullptr, nullptr);
}

}  // namespace
