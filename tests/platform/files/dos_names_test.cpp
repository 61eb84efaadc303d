// Name conversion, masks and the case-insensitive lookup of names.
#include <gtest/gtest.h>

#include "platform/files/dos_names.h"
#include "tests/platform/files/dos_test_support.h"

using namespace dostest;

namespace {

TEST(DosNames, ConvertBetweenCodePageAndUtf8) {
    EXPECT_EQ(Cp437ToUtf8("BÜCHER.TXT"_cp), "BÜCHER.TXT");
    EXPECT_EQ(Cp437ToUtf8("Größe ½ ╔═╗"_cp), "Größe ½ ╔═╗");
    EXPECT_EQ(Bytes(Utf8ToCp437("Bücher.txt")), Bytes("Bücher.txt"_cp));
    // A name stops at a code 0, as a DOS name does.
    const uint8_t withNul[] = {'A', 0, '/', 'x'};
    EXPECT_EQ(Cp437ToUtf8(StringRef{withNul, 4}), "A");
    // Characters the code page lacks show the stand-in.
    EXPECT_EQ(Bytes(Utf8ToCp437("Preis€.txt")), "Preis\xA8.txt");
    EXPECT_EQ(Bytes(Utf8ToCp437("日本")), "\xA8\xA8");
    // Bytes that are not UTF-8: Latin-1 where the code page has the letter.
    EXPECT_EQ(Bytes(Utf8ToCp437("B\xFC" "cher")), Bytes("Bücher"_cp));
    EXPECT_EQ(Bytes(Utf8ToCp437("x\x80y\xC3")), "x\xA8y\xA8");
}

TEST(DosNames, CaseInsensitiveComparisonKnowsUmlauts) {
    EXPECT_TRUE(NamesEqual("bücher.txt"_cp, "BÜCHER.TXT"_cp));
    EXPECT_TRUE(NamesEqual("äöüéåæçñ"_cp, "ÄÖÜÉÅÆÇÑ"_cp));
    EXPECT_FALSE(NamesEqual("a"_cp, "b"_cp));
    EXPECT_FALSE(NamesEqual("ab"_cp, "a"_cp));
    EXPECT_EQ(NameUpCase('{'), '{');
    EXPECT_EQ(NameUpCase(225), 225);  // ß has no capital in the code page
}

TEST(DosNames, MasksMatchAsOnDos) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    const Case cases[] = {
        {"README", "*.*", true},       {"notes.txt", "*.*", true},   {".profile", "*.*", true},
        {".", "*.*", true},            {"..", "*.*", true},          {"README", "*", true},
        {"notes.txt", "*.TXT", true},  {"NOTES.TXT", "*.txt", true}, {"notes.txt.bak", "*.TXT", false},
        {"ab.txt", "?b.TXT", true},    {"abc.txt", "?b.txt", false}, {"b.txt", "?b.txt", false},
        {"a.b.c", "*.c", true},        {"README", "README.*", true}, {"README.md", "README.*", true},
        {"READMEX", "README.*", false}, {"README", "*.", true},      {"a.b", "*.", false},
        {"bücher.txt", "BÜCHER.*", true}, {"Bücher.txt", "b?cher.txt", true}, {"x", "", false},
        {"", "*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(Cp(c.name), Cp(c.mask)), c.matches) << c.name << " with " << c.mask;
    EXPECT_TRUE(HasWildcards("A?.TXT"_cp));
    EXPECT_TRUE(HasWildcards("*"_cp));
    EXPECT_FALSE(HasWildcards("C:\\TEXTE\\A.TXT"_cp));
}

class ResolveNameTest : public TempDirTest {};

TEST_F(ResolveNameTest, FindsTheFileTheUserMeans) {
    mkdir("Texte", 0755);
    mkdir("Texte/Alt", 0755);
    WriteFile("Texte/Alt/Bücher.txt", "x");
    EXPECT_EQ(ResolveName("TEXTE\\ALT\\BÜCHER.TXT"_cp), "Texte/Alt/Bücher.txt");
    EXPECT_EQ(ResolveName("c:texte/alt/bücher.txt"_cp), "Texte/Alt/Bücher.txt");
    EXPECT_EQ(ResolveName(Cp("C:" + dir + "\\TEXTE\\ALT\\BÜCHER.TXT")), dir + "/Texte/Alt/Bücher.txt");
    EXPECT_EQ(ResolveName("TEXTE\\\\ALT\\"_cp), "Texte/Alt/");
    EXPECT_EQ(ResolveName("TEXTE/../TEXTE/./ALT"_cp), "Texte/../Texte/./Alt");
    EXPECT_EQ(ResolveName("C:\\"_cp), "/");
    EXPECT_EQ(ResolveName("c:"_cp), ".");
    EXPECT_EQ(ResolveName(""_cp), "");
}

TEST_F(ResolveNameTest, NamesThatExistUnderNoSpellingStayAsGiven) {
    mkdir("texte", 0755);
    EXPECT_EQ(ResolveName("TEXTE\\Neu.Txt"_cp), "texte/Neu.Txt");
    EXPECT_EQ(ResolveName("NEU\\Datei.TXT"_cp), "NEU/Datei.TXT");
}

TEST_F(ResolveNameTest, ExactNameWinsOtherwiseOneStableChoice) {
    // Created in an order unlike the byte order, so that the choice does not
    // follow the directory's own order.
    WriteFile("notes.txt", "lower");
    WriteFile("Notes.txt", "mixed");
    WriteFile("NOTES.txt", "upper");
    EXPECT_EQ(ResolveName("notes.txt"_cp), "notes.txt");
    EXPECT_EQ(ResolveName("Notes.txt"_cp), "Notes.txt");
    // No exact name: the first in byte order of the real names.
    EXPECT_EQ(ResolveName("NOTES.TXT"_cp), "NOTES.txt");
    EXPECT_EQ(ResolveName("nOTES.TXT"_cp), "NOTES.txt");
}

TEST_F(ResolveNameTest, ShownNamesWithStandInsStillResolve) {
    WriteFile("Preis€.txt", "euro");
    WriteFile("B\xFC" "cher.txt", "latin1");
    EXPECT_EQ(ResolveName(Cp("PREIS\xC2\xBF.TXT")), "Preis€.txt");  // ¿ typed where € is
    EXPECT_EQ(ResolveName("BÜCHER.TXT"_cp), "B\xFC" "cher.txt");
}

// Real names (the bytes of the command line or the file selector): taken
// as they are when they exist; of directories alike apart from case the one
// under which the rest of the name exists, so that a remembered upper-case
// name still finds its file.
TEST_F(ResolveNameTest, RealNamesPreferWhatExistsBelowATwin) {
    mkdir("Dir", 0755);
    mkdir("DIR", 0755);
    WriteFile("Dir/x.txt", "in Dir");
    WriteFile("日本.txt", "Japan");
    WriteFile("中国.txt", "China");
    struct Case {
        std::string given, real;
    } cases[] = {
        {"Dir/x.txt", "Dir/x.txt"},
        {"dir/x.txt", "Dir/x.txt"},
        {"DIR/X.TXT", "Dir/x.txt"},      // DIR exists, but holds no X.TXT
        {"DIR/neu.exe", "DIR/neu.exe"},  // nothing below either: the exact one
        {"日本.txt", "日本.txt"},
        {"DIR\\", "DIR/"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveRealName(c.given), c.real) << c.given;
    WriteFile("DIR/x.txt", "in DIR");
    EXPECT_EQ(ResolveRealName("DIR/X.TXT"), "DIR/x.txt");  // now the exact directory holds it
    EXPECT_EQ(UpperCasedName("bücher-日本.exe"), "BÜCHER-日本.EXE");
}

}  // namespace
