// Directory search, attributes, current directory, free bytes and full names
// on real temporary directories.
#include <gtest/gtest.h>
#include <unistd.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <time.h>

#include "platform/files/dos_directories.h"
#include "platform/files/dos_files.h"
#include "platform/files/dos_names.h"
#include "tests/platform/files/dos_test_support.h"

using namespace dostest;

namespace {

// The searches run in the fixture's fresh temporary directory, which is current, so a mask without
// a directory meets just the entries the test has made.
class DirectoryTest : public TempDirTest {
protected:
    // The shown names that a search gives, in its order.
    std::vector<std::string> Search(const std::string& mask, uint8_t attributes) {
        std::vector<std::string> names;
        DirectorySearch s;
        // Any code other than 0 ends the loop, so a missing directory (3) and an exhausted search
        // (18) both give an empty or finished list. Tests that care about the code call FindFirst
        // themselves.
        for (uint16_t r = FindFirst(Cp(mask), attributes, s); r == 0; r = FindNext(s))
            names.push_back(Cp437ToUtf8(s.found.name));
        return names;
    }
    using Names = std::vector<std::string>;
};

TEST_F(DirectoryTest, ListsInNameOrderWithDotsFirst) {
    WriteFile("zeta.txt", "");
    WriteFile("Alpha.TXT", "");
    WriteFile("beta", "");
    WriteFile("Über.txt", "");
    mkdir("Mitte", 0755);
    // The order ignores case: by plain bytes "Mitte" would come before "beta". "Über.txt" comes
    // last because Ü lies above "z" in the code page.
    EXPECT_EQ(Search("*.*", AnyFileAttribute), (Names{".", "..", "Alpha.TXT", "beta", "Mitte", "zeta.txt", "Über.txt"}));
    // Without the directory attribute neither "." nor subdirectories appear.
    EXPECT_EQ(Search("*.*", ReadOnlyAttribute | HiddenAttribute | SystemAttribute | ArchiveAttribute),
              (Names{"Alpha.TXT", "beta", "zeta.txt", "Über.txt"}));
    EXPECT_EQ(Search("*.txt", 0), (Names{"Alpha.TXT", "zeta.txt", "Über.txt"}));
    // "?" takes exactly one character, the "b" or the "z", and "*" takes the rest, which may be
    // empty (beta) or contain the dot (zeta.txt).
    EXPECT_EQ(Search("?ETA*", 0), (Names{"beta", "zeta.txt"}));
    // substr(1) drops the leading slash of dir, since the literal already ends in a backslash.
    // "*." keeps the names without a dot, and the directory bit adds "Mitte" without shutting out
    // the plain file "beta".
    EXPECT_EQ(Search("c:\\" + dir.substr(1) + "\\*.", DirectoryAttribute), (Names{"beta", "Mitte"}));
    // The root has no "." and "..".
    Names root = Search("C:\\*.*", AnyFileAttribute);
    // Must stop the test on an empty list, because root[0] below would then read past the end.
    ASSERT_FALSE(root.empty());
    EXPECT_NE(root[0], ".");
    EXPECT_NE(root[0], "..");
}

TEST_F(DirectoryTest, AttributeMaskDecidesWhatIsFound) {
    WriteFile(".versteckt", "abc");
    mkdir("Ordner", 0755);
    // Needs both bits in the mask: it is missing from the lists for hidden alone and for directory
    // alone.
    mkdir(".hidden-dir", 0755);
    WriteFile("plain.txt", "12345");
    EXPECT_EQ(Search("*.*", 0), (Names{"plain.txt"}));
    EXPECT_EQ(Search("*.*", HiddenAttribute), (Names{".versteckt", "plain.txt"}));
    EXPECT_EQ(Search("*.*", DirectoryAttribute), (Names{".", "..", "Ordner", "plain.txt"}));
    EXPECT_EQ(Search("*.*", DirectoryAttribute | HiddenAttribute),
              (Names{".", "..", ".hidden-dir", ".versteckt", "Ordner", "plain.txt"}));

    DirectorySearch s;
    ASSERT_EQ(FindFirst(".VERSTECKT"_cp, AnyFileAttribute, s), 0);
    EXPECT_EQ(s.found.attributes, HiddenAttribute | ArchiveAttribute);
    EXPECT_EQ(s.found.size, 3);
    // The file exists, but the mask lacks the hidden bit, so the answer is the same 18 as for no
    // match at all.
    EXPECT_EQ(FindFirst(".VERSTECKT"_cp, ArchiveAttribute, s), 18);
    ASSERT_EQ(FindFirst("ORDNER"_cp, AnyFileAttribute, s), 0);
    EXPECT_EQ(s.found.attributes, DirectoryAttribute);
    EXPECT_EQ(s.found.size, 0);
    // A missing directory in front of the mask is 3; a directory that exists but holds no match is
    // 18, as the next line shows.
    EXPECT_EQ(FindFirst("Fehlt\\*.*"_cp, AnyFileAttribute, s), 3);
    EXPECT_EQ(FindFirst("*.xyz"_cp, AnyFileAttribute, s), 18);

    uint8_t a = 0;
    ASSERT_EQ(GetFileAttributes(".versteckt"_cp, a), 0);
    EXPECT_EQ(a, HiddenAttribute | ArchiveAttribute);
    ASSERT_EQ(GetFileAttributes("ordner"_cp, a), 0);
    EXPECT_EQ(a, DirectoryAttribute);
    // Here a missing last part is 2, while a missing directory before it is 3.
    EXPECT_EQ(GetFileAttributes("fehlt.txt"_cp, a), 2);
    EXPECT_EQ(GetFileAttributes("fehlt\\x.txt"_cp, a), 3);
}

// Runs in a child as an ordinary user because root may write despite mode 0444. The modes are
// alike for owner, group and others, so the result does not depend on which of them the child
// counts as.
TEST_F(DirectoryTest, ReadOnlyIsWhatTheUserMayNotWrite) {
    WriteFile("nur-lesen.txt", "r", 0444);
    WriteFile("frei.txt", "w", 0666);
    std::vector<long> got = InChild(
        [] {
            uint8_t ro = 0, rw = 0;
            long r1 = GetFileAttributes("NUR-LESEN.TXT"_cp, ro);
            long r2 = GetFileAttributes("FREI.TXT"_cp, rw);
            DirectorySearch s;
            long r3 = FindFirst("NUR-LESEN.TXT"_cp, AnyFileAttribute, s);
            DosFile f;
            OpenForReadWrite(f, "NUR-LESEN.TXT"_cp);
            long openError = f.error;
            CloseFile(f);
            return std::vector<long>{r1, ro, r2, rw, r3, s.found.attributes, openError};
        },
        true);
    EXPECT_EQ(got, (std::vector<long>{0, ReadOnlyAttribute | ArchiveAttribute, 0, ArchiveAttribute, 0,
                                      ReadOnlyAttribute | ArchiveAttribute, 5}));
}

TEST_F(DirectoryTest, EntriesGiveRealNameSizeAndDate) {
    WriteFile("Bücher.txt", "Inhalt");
    WriteFile("Preis€.txt", "12");
    struct tm t {};
    t.tm_year = 1991 - 1900;
    // tm_mon counts from 0, so 2 is March and the entry must report month 3.
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 30;
    // Lets mktime work out daylight saving itself, so that 14:30 is local time as the entry
    // reports it.
    t.tm_isdst = -1;
    struct timespec times[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
    // Has to follow the writing of the file, which would set the modification time to now.
    utimensat(AT_FDCWD, "Bücher.txt", times, 0);

    DirectorySearch s;
    ASSERT_EQ(FindFirst("BÜCHER.TXT"_cp, AnyFileAttribute, s), 0);
    EXPECT_EQ(Bytes(s.found.name), Bytes("Bücher.txt"_cp));
    EXPECT_EQ(s.found.realName, "Bücher.txt");
    EXPECT_EQ(s.found.size, 6);
    EXPECT_EQ(s.found.day, 5);
    EXPECT_EQ(s.found.month, 3);
    EXPECT_EQ(s.found.year, 1991);
    EXPECT_EQ(s.found.hour, 14);
    EXPECT_EQ(s.found.minute, 30);

    // Listed with the stand-in, and opened through the name as shown.
    ASSERT_EQ(FindFirst("PREIS*"_cp, AnyFileAttribute, s), 0);
    EXPECT_EQ(Bytes(s.found.name), "Preis\xA8.txt");
    EXPECT_EQ(s.found.realName, "Preis€.txt");
    for (String shown : {s.found.name, Upper(s.found.name)}) {
        DosFile f;
        OpenForReading(f, shown);
        char b[4] = {};
        size_t n = ReadBytes(f, b, sizeof b);
        CloseFile(f);
        // Checked after closing, as the group keeps its first failure: an error from opening,
        // reading or closing would still show here.
        EXPECT_EQ(f.error, 0);
        EXPECT_EQ(std::string(b, n), "12");
    }
    // Searched for by the shown name, it is the one entry too.
    EXPECT_EQ(Search("PREIS\xC2\xBF.TXT", AnyFileAttribute), (Names{"Preis¿.txt"}));
}

TEST_F(DirectoryTest, PlainNameFindsTheFileThatOpeningReaches) {
    WriteFile("Notes.txt", "mixed!");
    WriteFile("notes.txt", "lower");
    DirectorySearch s;
    // Both names fit when case is ignored. The exact spelling wins, and the sizes 5 and 6 tell
    // which file was reached.
    ASSERT_EQ(FindFirst("notes.txt"_cp, AnyFileAttribute, s), 0);
    EXPECT_EQ(s.found.realName, "notes.txt");
    EXPECT_EQ(s.found.size, 5);
    EXPECT_EQ(FindNext(s), 18);
    // No exact spelling exists, so byte order decides: "N" (0x4E) comes before "n" (0x6E), which
    // gives "Notes.txt".
    ASSERT_EQ(FindFirst("NOTES.TXT"_cp, AnyFileAttribute, s), 0);
    EXPECT_EQ(s.found.realName, "Notes.txt");
    EXPECT_EQ(s.found.size, 6);
    // A mask lists both.
    EXPECT_EQ(Search("NOTES.*", AnyFileAttribute).size(), 2u);
}

TEST_F(DirectoryTest, CurrentDirectoryQueryAndChange) {
    mkdir("Bücher-Ordner", 0755);
    mkdir("Bücher-Ordner/Sub", 0755);
    EXPECT_EQ(Bytes(CurrentDirectory()), Bytes(Cp(dir)));
    EXPECT_EQ(ChangeDirectory("BÜCHER-ORDNER\\SUB"_cp), 0);
    EXPECT_EQ(Bytes(CurrentDirectory()), Bytes(Cp(dir + "/Bücher-Ordner/Sub")));
    EXPECT_EQ(ChangeDirectory(".."_cp), 0);
    EXPECT_EQ(Bytes(CurrentDirectory()), Bytes(Cp(dir + "/Bücher-Ordner")));
    EXPECT_EQ(ChangeDirectory("fehlt"_cp), 3);
    // An empty name is an error, not the current directory. The check after it shows that neither
    // failed change moved the process.
    EXPECT_EQ(ChangeDirectory(""_cp), 3);
    EXPECT_EQ(Bytes(CurrentDirectory()), Bytes(Cp(dir + "/Bücher-Ordner")));
    EXPECT_EQ(ChangeDirectory("\\"_cp), 0);
    EXPECT_EQ(Bytes(CurrentDirectory()), "/");
}

// The figure is the file system's own, measured on a small one of the
// test's own (a tmpfs in a mount namespace of a child), whose free space no
// other program moves. A file system without a size (/proc) tells none.
TEST_F(DirectoryTest, FreeBytesAreWhatTheFileSystemGivesTheUser) {
    EXPECT_EQ(FreeBytes("fehlt\\gar\\nicht"_cp), -1);
    EXPECT_EQ(FreeBytesAtPath("/proc/self"), -1);
    mkdir("eigen", 0755);
    std::vector<long> got = InChild([] {
        // A mount namespace alone needs privileges; together with a new user namespace an ordinary
        // user may get one too. An empty result means that neither worked and leads to the skip.
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::vector<long>{};
        // Makes the mounts private first, so that the tmpfs does not spread to the namespace
        // outside.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("brevikon-test", "eigen", "tmpfs", 0, "size=1m") != 0)
            return std::vector<long>{};
        int fd = open("eigen/quelle.txt", O_WRONLY | O_CREAT, 0644);
        std::string text(10000, 'x');
        bool written = fd >= 0 && write(fd, text.data(), text.size()) == (ssize_t)text.size();
        close(fd);
        struct statvfs v;
        // A single value marks a failure after the mount succeeded: the size check in the parent
        // then fails instead of skipping.
        if (!written || statvfs("eigen", &v) != 0) return std::vector<long>{-2};
        // f_bavail counts the blocks open to ordinary users, in units of f_frsize. The name is in
        // the wrong case and names a file, so the lookup is tested as well.
        return std::vector<long>{(long)FreeBytes(Cp("eigen/QUELLE.TXT")), (long)(v.f_bavail * v.f_frsize)};
    });
    if (got.empty()) GTEST_SKIP() << "no mount namespace of its own here";
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_GT(got[0], 0);
    // 1 << 20 is the whole size of the tmpfs. With 4096-byte pages the 10000 bytes take three,
    // leaving at most 1048576 - 12288 = 1036288.
    EXPECT_LT(got[0], 1 << 20);
}

TEST_F(DirectoryTest, ExpandsNamesLexicallyAndUpperCasesAToZ) {
    mkdir("sub", 0755);
    ASSERT_EQ(chdir("sub"), 0);
    std::string up;
    // Done by hand for a to z, because Upper would also change letters such as ü, which the
    // expansion leaves alone.
    for (char c : dir) up += (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
    struct Case {
        const char* name;
        std::string full;
    };
    // Most of these names do not exist, as the expansion works on the text alone. ".." at the root
    // stays there, the drive letter is dropped, and a trailing separator is kept.
    const Case cases[] = {
        {"notes.txt", up + "/SUB/NOTES.TXT"},
        {"..\\a.txt", up + "/A.TXT"},
        {"c:.\\x\\..\\y.txt", up + "/SUB/Y.TXT"},
        {"C:\\texte\\.\\alt\\..\\brief.txt", "/TEXTE/BRIEF.TXT"},
        {"/../../a", "/A"},
        {"C:\\", "/"},
        {"", up + "/SUB"},
        {"neu\\", up + "/SUB/NEU/"},
        {"bücher.txt", Cp437ToUtf8(Cp(up + "/SUB/BüCHER.TXT"))},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so the check also proves that the call
        // sets it; the long name below does the same with true.
        bool fits = false;
        String full = ExpandFileName(Cp(c.name), &fits);
        EXPECT_EQ(Cp437ToUtf8(full), c.full) << c.name;
        EXPECT_TRUE(fits);
    }
    bool fits = true;
    // The 250 letters would fit by themselves, but "/SUB/" brings them to 255 and dir pushes them
    // over. The result is cut to 255 characters.
    String tooLong = ExpandFileName(Cp(std::string(250, 'a')), &fits);
    EXPECT_FALSE(fits);
    EXPECT_EQ(tooLong.len, 255);
}

}  // namespace
