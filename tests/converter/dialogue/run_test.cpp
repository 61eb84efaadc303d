// Whole runs of the Converter through the memory backend: scripted keys, real
// files in a temporary directory, the search path and the settings file.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <elf.h>
#include <string.h>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "converter/batch/batch_run.h"
#include "converter/dialogue/converter_run.h"
#include "converter/integrity/integrity_check.h"
#include "tests/converter/converter_test_support.h"
#include "platform/files/dos_names.h"
#include "tests/support/memory_backend.h"
#include "viewer/file_layout.h"

using namespace converter_test;

extern "C" uint64_t BrevikonIntegritySeal;
extern "C" char __executable_start[];

namespace {

// Code-page-437 bytes of a UTF-8 text, as the screen holds them.
std::string Cp(const std::string& utf8) { return Bytes(Utf8ToCp437(utf8)); }

// Row r (1 to 13) of the main window's text area, screen columns 6 to 75.
std::string AreaRow(int r) { return TrimmedEnd(memory::RowCodes(7 + r).substr(5, 70)); }

int64_t freeFigure = 0;
std::string measuredDirectory;
int64_t FixedFreeBytes(const std::string& directory) {
    measuredDirectory = directory;
    return freeFigure;
}

struct Settings92 {
    std::string lastSource, targetBase;
    int margin, textColour, helpColour;
};
Settings92 ParseSettings(const std::string& bytes) {
    return Settings92{bytes.substr(1, (uint8_t)bytes[0]), bytes.substr(81, (uint8_t)bytes[80]), (uint8_t)bytes[89],
                      (uint8_t)bytes[90], (uint8_t)bytes[91]};
}
std::string SettingsBytes(const std::string& lastSource, const std::string& base, int margin, int text, int help) {
    std::string b(92, '\0');
    b[0] = (char)lastSource.size();
    b.replace(1, lastSource.size(), lastSource);
    b[80] = (char)base.size();
    b.replace(81, base.size(), base);
    b[89] = (char)margin;
    b[90] = (char)text;
    b[91] = (char)help;
    return b;
}

int OperatorErrorAlarms() {
    int n = 0;
    for (auto& t : memory::Tones()) n += t.hz == 500 && t.lengthMs == 290;
    return n;
}

// Every run happens in a fresh directory that is also the current one, with a
// search path of one empty directory unless a test says otherwise.
class ConverterRunTest : public InFreshDirectory {
protected:
    void SetUp() override {
        InFreshDirectory::SetUp();
        const char* path = getenv("PATH");
        savedPath = path ? path : "";
        mkdir((dir / "empty").c_str(), 0755);
        setenv("PATH", (dir / "empty").c_str(), 1);
        IntegrityImagePath = SealedImage().c_str();
        MeasureFreeBytes = defaultMeasure;
        memory::Reset();
        memory::At(10000);  // keys come after the start-up (and after any operator-error box)
    }
    void TearDown() override {
        MeasureFreeBytes = defaultMeasure;
        setenv("PATH", savedPath.c_str(), 1);
        InFreshDirectory::TearDown();
    }
    memory::ProgramEnd Run(const std::vector<std::string>& args = {}) { return memory::Run(ConverterRun, args); }

    // The full name that the path lookup gives for a file of the directory.
    std::string FullName(const std::string& name) {
        std::string n = dir / name;
        std::transform(n.begin(), n.end(), n.begin(), [](char c) { return (char)toupper((unsigned char)c); });
        return n;
    }
    // Margin and both colours accepted as offered.
    void AcceptMarginAndColours() {
        TypeEnter();
        TypeEnter();
        TypeEnter();
    }

    std::string savedPath;
    int64_t (*defaultMeasure)(const std::string&) = MeasureFreeBytes;
};

TEST_F(ConverterRunTest, WithoutParametersUsageLinesStandAboveTheSourcePrompt) {
    auto end = Run();
    ASSERT_TRUE(end.inputExhausted);
    EXPECT_EQ(TrimmedCodes(2).substr(24, 31), "Redarudire, v2.0b, (w) 1.3.1991");
    EXPECT_EQ(TrimmedCodes(3).substr(15, 50), "Wandelt Textdateien in selbstlistende EXE-Dateien.");
    EXPECT_EQ(memory::RowCodes(6).substr(34, 12), " Redarudire ");
    EXPECT_EQ(AreaRow(1), "Brevikon [InFile] [OutFile]");
    EXPECT_EQ(AreaRow(2), Cp("Pfade und Laufwerke werden unterstützt!"));
    EXPECT_EQ(AreaRow(3), "Bitte Quell- und Zieldatei eingeben.");
    EXPECT_EQ(AreaRow(4), "");
    EXPECT_EQ(AreaRow(5), "Quelldatei      :");  // the field behind it starts empty
    EXPECT_EQ(AreaRow(13), Cp(" Crtl-Y, ◄ ► ,Insert, Delete, Backspace und Enter, F1 : Auswählen"));
}

TEST_F(ConverterRunTest, OneParameterStartsAtTheTargetPrompt) {
    WriteFile("src.txt", "text\n");
    auto end = Run({"src.txt"});
    ASSERT_TRUE(end.inputExhausted);
    EXPECT_EQ(AreaRow(1), "Zieldatei [.EXE]:");
    EXPECT_EQ(AreaRow(13), Cp("Tasten: ESC, Crtl-Y, ◄ ►, Insert, Delete, Backspace und Enter"));
}

TEST_F(ConverterRunTest, TwoParametersStartAtTheMarginWithTheDefaultOffered) {
    WriteFile("src.txt", "text\n");
    auto end = Run({"src.txt", "out"});
    ASSERT_TRUE(end.inputExhausted);
    EXPECT_EQ(AreaRow(1), Cp("Länge für linken Rand (0..20) : 1"));
}

TEST_F(ConverterRunTest, ThreeParametersAskForTheTargetAndIgnoreTheSecond) {
    WriteFile("src.txt", "text\n");
    TypeKeys("out");
    TypeEnter();
    AcceptMarginAndColours();
    auto end = Run({"src.txt", "second.exe", "third"});
    EXPECT_EQ(end.code, 0);
    EXPECT_TRUE(Exists("OUT.EXE"));
    EXPECT_FALSE(Exists("SECOND.EXE"));
    EXPECT_FALSE(Exists("second.exe"));
}

TEST_F(ConverterRunTest, FullDialogueWritesTheFileReportsAndStoresTheSettings) {
    WriteFile("src.txt", "Hallo\r\nWelt\r\n");
    TypeKeys("src.txt");
    TypeEnter();
    TypeKeys("out");
    TypeEnter();
    TypeKey(CtrlY);
    TypeKeys("4");
    TypeEnter();
    memory::After(500);
    memory::Extended(77);  // text colour: foreground one up
    TypeEnter();
    TypeEnter();
    auto end = Run();
    ASSERT_FALSE(end.inputExhausted);
    EXPECT_EQ(end.code, 0);

    std::string file = ReadFile("OUT.EXE");
    EXPECT_EQ(file, ExpectedViewerArea(0x18, 0x70) + "    Hallo\r\n    Welt\r\n\r\n--Ende--\r\n");
    std::string source = FullName("src.txt");
    EXPECT_EQ(TrimmedCodes(8), "Habe erfolgreich " + source + " zu OUT.EXE konvertiert.");
    EXPECT_EQ(TrimmedCodes(9), "OUT.EXE ist nun 13.033 bytes lang!");
    EXPECT_EQ(TrimmedCodes(10), "Programm Brevikon beendet!");
    EXPECT_EQ(memory::AttributeAt(1, 8), 0x0F);

    Settings92 s = ParseSettings(ReadFile("BREVIKON.CFG"));
    EXPECT_EQ(ReadFile("BREVIKON.CFG").size(), 92u);
    EXPECT_EQ(s.lastSource, "SRC.TXT");  // the settings file is in the current directory
    EXPECT_EQ(s.targetBase, "OUT");
    EXPECT_EQ(s.margin, 4);
    EXPECT_EQ(s.textColour, 0x18);
    EXPECT_EQ(s.helpColour, 0x70);
}

TEST_F(ConverterRunTest, SummaryAndOverwriteQuestionBeforeWriting) {
    WriteFile("src.txt", "x\n");
    WriteFile("OUT.EXE", "old");
    TypeKey(CtrlY);
    TypeKeys("4");
    TypeEnter();
    TypeEnter();
    auto end = Run({"src.txt", "out.exe"});  // waits at the help-line colour
    ASSERT_TRUE(end.inputExhausted);
    EXPECT_EQ(AreaRow(1), Cp("Länge für linken Rand (0..20) : 4"));
    EXPECT_EQ(AreaRow(2), Cp("Farbe für die Schriftfarbe    : $17"));

    memory::Reset();
    memory::At(10000);
    AcceptMarginAndColours();
    end = Run({"src.txt", "out.exe"});  // waits at the overwrite question
    ASSERT_TRUE(end.inputExhausted);
    EXPECT_EQ(AreaRow(1), "");
    EXPECT_EQ(AreaRow(2), "Quelldatei       : " + FullName("src.txt"));
    EXPECT_EQ(AreaRow(3), "Zieldatei        : OUT.EXE");
    EXPECT_EQ(AreaRow(4), Cp("Rand gewählt     : 1"));
    EXPECT_EQ(AreaRow(5), "Farbe Schrift    : 23");
    EXPECT_EQ(AreaRow(6), "Farbe Hilfslinie : 112");
    EXPECT_EQ(AreaRow(7), "");
    EXPECT_EQ(AreaRow(8), Cp("Die Datei OUT.EXE existiert schon! Überschreiben J/N [ ]"));
    EXPECT_EQ(memory::Bells(), 1u);
}

TEST_F(ConverterRunTest, OverwriteAnsweredJReplacesTheTarget) {
    WriteFile("src.txt", "x\n");
    WriteFile("OUT.EXE", "old");
    AcceptMarginAndColours();
    TypeKeys("j");
    auto end = Run({"src.txt", "out.exe"});
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(ReadFile("OUT.EXE"), ExpectedViewerArea(0x17, 0x70) + " x\r\n\r\n--Ende--\r\n");
}

TEST_F(ConverterRunTest, OverwriteAnsweredNEndsWithTheFileErrorScreen) {
    WriteFile("src.txt", "x\n");
    WriteFile("OUT.EXE", "old");
    AcceptMarginAndColours();
    TypeKeys("N");
    auto end = Run({"src.txt", "out.exe"});
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(ReadFile("OUT.EXE"), "old");
    EXPECT_EQ(TrimmedCodes(7), "");
    EXPECT_EQ(TrimmedCodes(8), "Es trat ein Fehler bei der Bearbeitung der OUT.EXE-Datei auf!");
    EXPECT_EQ(TrimmedCodes(9), Cp("Falscher Dateiname oder Datei konnte nicht geöffnet werden!"));
    EXPECT_EQ(TrimmedCodes(10), "Quelldatei   : " + FullName("src.txt"));
    EXPECT_EQ(TrimmedCodes(11), "Zieldatei    : OUT.EXE");
    EXPECT_FALSE(Exists("BREVIKON.CFG"));
}

TEST_F(ConverterRunTest, MissingOrEmptyNamesGiveTheFileErrorScreen) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<void()> keys;
        std::string kind;
        std::string sourceLine;
    } cases[] = {
        {"source not found", {"missing.txt"}, [] {}, "Quell", ""},
        {"source name empty", {}, [] { TypeEnter(); }, "Quell", ""},
        {"target name empty", {"src.txt"}, [] { TypeEnter(); }, "Ziel", "Quelldatei   : " + FullName("src.txt")},
    };
    WriteFile("src.txt", "x\n");
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory::Reset();
        memory::At(10000);
        c.keys();
        auto end = Run(c.args);
        EXPECT_EQ(end.code, 1);
        EXPECT_EQ(TrimmedCodes(8), "Es trat ein Fehler bei der Bearbeitung der " + c.kind + "-Datei auf!");
        EXPECT_EQ(TrimmedCodes(10), c.sourceLine);
        EXPECT_EQ(TrimmedCodes(11), "");
    }
    EXPECT_FALSE(Exists("BREVIKON.CFG"));
}

TEST_F(ConverterRunTest, EscInEachFieldAbortsWithEndCode2) {
    WriteFile("src.txt", "x\n");
    struct Case {
        const char* field;
        std::vector<std::string> args;
    } cases[] = {{"source", {}}, {"target", {"src.txt"}}, {"margin", {"src.txt", "out"}}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.field);
        memory::Reset();
        memory::At(10000);
        TypeKeys("ab");
        TypeEscape();
        auto end = Run(c.args);
        EXPECT_EQ(end.code, 2);
        EXPECT_EQ(TrimmedCodes(8), "Redarudire: Vom Benutzer abgebrochen.");
        EXPECT_EQ(memory::AttributeAt(1, 8), 0x07);  // the colour the screen had at the start
    }
    EXPECT_FALSE(Exists("OUT.EXE"));
    EXPECT_FALSE(Exists("BREVIKON.CFG"));
}

TEST_F(ConverterRunTest, TargetNamesGetTheirExtensionAndBaseNameByTheRules) {
    mkdir("dir.v2", 0755);
    mkdir("sub", 0755);
    WriteFile("src.txt", "x\n");
    struct Case {
        std::string typed;      // typed into the target field ...
        std::string parameter;  // ... or given as the second parameter
        std::string file;       // what appears on disk
        std::string base;       // what the settings keep
    } cases[] = {
        {"readme", "", "README.EXE", "README"},
        {".x", "", ".X.EXE", ""},
        {"readme.", "", "README.", "README"},
        {"", "dir.v2/out", "dir.v2/OUT", "DIR"},
        {"", "sub/document.exe", "sub/DOCUMENT.EXE", "SUB/DOCU"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        memory::Reset();
        memory::At(10000);
        if (!c.typed.empty()) {
            TypeKey(CtrlY);  // the field offers the base name of the run before
            TypeKeys(c.typed);
            TypeEnter();
        }
        AcceptMarginAndColours();
        auto end = c.typed.empty() ? Run({"src.txt", c.parameter}) : Run({"src.txt"});
        EXPECT_EQ(end.code, 0);
        EXPECT_TRUE(Exists(c.file));
        EXPECT_EQ(ParseSettings(ReadFile("BREVIKON.CFG")).targetBase, c.base);
    }
}

TEST_F(ConverterRunTest, MarginAnswersAreReadAndClamped) {
    WriteFile("src.txt", "X\n");
    struct Case {
        std::string answer;
        int margin;
    } cases[] = {{"7", 7}, {"   12", 12}, {"25", 20}, {"-3", 0}, {"abc", 0}, {"", 0}, {"$A", 10}, {"99999", 20}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.answer);
        memory::Reset();
        memory::At(10000);
        TypeKey(CtrlY);
        TypeKeys(c.answer);
        TypeEnter();
        TypeEnter();
        TypeEnter();
        if (Exists("OUT.EXE")) TypeKeys("J");
        auto end = Run({"src.txt", "out.exe"});
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(ReadFile("OUT.EXE").substr(DocumentOffset), std::string(c.margin, ' ') + "X\r\n\r\n--Ende--\r\n");
        EXPECT_EQ(ParseSettings(ReadFile("BREVIKON.CFG")).margin, c.margin);
    }
}

TEST_F(ConverterRunTest, FreeSpaceOfExactlySourceSizePlus17000IsEnough) {
    WriteFile("src.txt", "ab\n");
    MeasureFreeBytes = FixedFreeBytes;
    freeFigure = 3 + 17000;
    AcceptMarginAndColours();
    EXPECT_EQ(Run({"src.txt", "out.exe"}).code, 0);
    EXPECT_TRUE(Exists("OUT.EXE"));
}

TEST_F(ConverterRunTest, OneByteLessStopsWithTheFreeSpaceMessage) {
    WriteFile("src.txt", "ab\n");
    MeasureFreeBytes = FixedFreeBytes;
    freeFigure = 3 + 16999;
    auto end = Run({"src.txt", "out.exe"});
    EXPECT_EQ(end.code, 2);
    EXPECT_EQ(TrimmedCodes(8), "Auf Laufwerk " + dir.Path() + " sind nur 17.002 Bytes frei!");
    EXPECT_EQ(TrimmedCodes(9), "Brauche jedoch mindestens 17.003 Bytes freier Speicherplatz!");
    EXPECT_EQ(memory::AttributeAt(1, 8), 0x0F);
    EXPECT_EQ(TrimmedCodes(6), "");  // the main window is gone
    EXPECT_EQ(memory::Bells(), 1u);
    EXPECT_FALSE(Exists("OUT.EXE"));
    EXPECT_FALSE(Exists("BREVIKON.CFG"));
}

TEST_F(ConverterRunTest, SourceFoundOnlyAlongThePathIsConvertedFromThere) {
    mkdir("lib", 0755);
    WriteFile("lib/doc.txt", "from the path\n");
    setenv("PATH", (dir / "empty:" + dir.Path() + "/lib").c_str(), 1);
    AcceptMarginAndColours();
    auto end = Run({"doc.txt", "out.exe"});
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(TrimmedCodes(8), "Habe erfolgreich " + FullName("lib/doc.txt") + " zu OUT.EXE konvertiert.");
    EXPECT_EQ(ReadFile("OUT.EXE").substr(DocumentOffset), " from the path\r\n\r\n--Ende--\r\n");
}

TEST_F(ConverterRunTest, SettingsFoundAlongThePathAreOfferedAndRewrittenThere) {
    mkdir("etc", 0755);
    WriteFile("src.txt", "x\n");
    WriteFile("etc/BREVIKON.CFG", SettingsBytes(FullName("src.txt"), "REMB", 3, 0x1E, 0x4F));
    setenv("PATH", (dir / "etc").c_str(), 1);
    for (int i = 0; i < 5; ++i) TypeEnter();
    auto end = Run();
    EXPECT_EQ(end.code, 0);
    std::string file = ReadFile("REMB.EXE");
    EXPECT_EQ((uint8_t)file[TextColourOffset], 0x1E);
    EXPECT_EQ((uint8_t)file[HelpColourOffset], 0x4F);
    EXPECT_EQ(file.substr(DocumentOffset, 6), "   x\r\n");
    EXPECT_FALSE(Exists("BREVIKON.CFG"));
    Settings92 s = ParseSettings(ReadFile("etc/BREVIKON.CFG"));
    EXPECT_EQ(s.lastSource, FullName("src.txt"));
    EXPECT_EQ(s.targetBase, "REMB");
    EXPECT_EQ(s.margin, 3);
}

TEST_F(ConverterRunTest, SettingsFileIsOutsideInputAndClampedOnReading) {
    WriteFile("src.txt", "x\n");
    std::string bytes = SettingsBytes(std::string(79, 'A'), "ABCDEFGH", 200, 0x1E, 0x4F);
    bytes[0] = (char)250;
    bytes[80] = (char)99;
    WriteFile("BREVIKON.CFG", bytes);
    auto end = Run({"src.txt", "out.exe"});  // waits at the margin field
    ASSERT_TRUE(end.inputExhausted);
    EXPECT_EQ(AreaRow(1), Cp("Länge für linken Rand (0..20) : 20"));

    memory::Reset();
    memory::At(10000);
    end = Run({"src.txt"});  // waits at the target field, which offers the base name cut to 8
    ASSERT_TRUE(end.inputExhausted);
    EXPECT_EQ(AreaRow(1), "Zieldatei [.EXE]: ABCDEFGH");
}

TEST_F(ConverterRunTest, ShortSettingsFileIsReportedAndWhatItHeldIsTaken) {
    WriteFile("src.txt", "x\n");
    WriteFile("BREVIKON.CFG", SettingsBytes("", "PART", 1, 0, 0).substr(0, 90));
    auto end = Run({"src.txt"});
    ASSERT_TRUE(end.inputExhausted);
    EXPECT_EQ(OperatorErrorAlarms(), 1);
    EXPECT_EQ(AreaRow(1), "Zieldatei [.EXE]: PART");
}

// A directory of the given depth below the test's one, made and returned.
std::string DeepDirectory(const std::string& top, size_t depth, char letter) {
    std::string deep = top;
    while (deep.size() < depth) {
        deep.append(1, '/').append(std::min<size_t>(40, std::max<size_t>(depth - deep.size(), 2) - 1), letter);
        EXPECT_EQ(mkdir(deep.c_str(), 0755), 0) << deep;
    }
    return deep;
}

// Run twice in a directory 196 characters deep: the source remembered by the
// first run is a name that the second run, Enter after Enter, converts.
TEST_F(ConverterRunTest, SourceRememberedInADeepDirectoryIsConvertedAgain) {
    std::string deep = DeepDirectory(dir.Path(), 196, 't');
    ASSERT_EQ(chdir(deep.c_str()), 0);
    WriteFile("doc.txt", "x\n");
    AcceptMarginAndColours();
    ASSERT_EQ(Run({"doc.txt", "out"}).code, 0);

    memory::Reset();
    memory::At(10000);
    for (int i = 0; i < 5; ++i) TypeEnter();  // source, target, margin, two colours as offered
    TypeKeys("J");
    auto end = Run();
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(TrimmedCodes(8).substr(0, 17), "Habe erfolgreich ");
    EXPECT_EQ(ParseSettings(ReadFile("BREVIKON.CFG")).lastSource, "DOC.TXT");
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
}

// The source is remembered by a name that finds it: relative to the current
// directory when the settings file is the one there, else its full name,
// and an empty name where neither fits the record's 79 characters. Of two
// names that differ only in case, the upper-cased one would find the other.
TEST_F(ConverterRunTest, RememberedSourceIsANameThatFindsIt) {
    std::string near = DeepDirectory(dir.Path(), 60, 'n');  // its files have full names of more than 60
    std::string far = DeepDirectory(dir.Path(), 120, 'f');
    WriteFile(far + "/src.txt", "x\n");
    WriteFile("src.txt", "x\n");
    WriteFile("Twin.txt", "x\n");
    WriteFile("TWIN.TXT", "x\n");
    std::string inNear = near.substr(dir.Path().size() + 1) + "/src.txt";
    WriteFile(inNear, "x\n");
    TemporaryDirectory elsewhere;
    WriteFile(elsewhere / "doc.txt", "x\n");
    auto upper = [](std::string name) {
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return (char)toupper(c); });
        return name;
    };
    struct Case {
        std::string source, remembered;
    } cases[] = {
        {"src.txt", "SRC.TXT"},
        {inNear, upper(inNear)},                          // its full name is longer than 79
        {far + "/src.txt", ""},                           // 120 characters deep: neither name fits
        {elsewhere / "doc.txt", upper(elsewhere / "doc.txt")},  // outside the current directory
        {FullName("src.txt"), "SRC.TXT"},
        {"Twin.txt", "Twin.txt"},
        {"TWIN.TXT", "TWIN.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        memory::Reset();
        memory::At(10000);
        AcceptMarginAndColours();
        TypeKeys("J");
        ASSERT_EQ(Run({c.source, "out"}).code, 0);
        EXPECT_EQ(ParseSettings(ReadFile("BREVIKON.CFG")).lastSource, c.remembered);
    }
    // An empty name: the next run's source field offers nothing.
    memory::Reset();
    memory::At(10000);
    AcceptMarginAndColours();
    TypeKeys("J");
    ASSERT_EQ(Run({far + "/src.txt", "out"}).code, 0);
    memory::Reset();
    memory::At(10000);
    auto end = Run();
    ASSERT_TRUE(end.inputExhausted);
    EXPECT_EQ(AreaRow(5), "Quelldatei      :");
}

// A settings file the user may not write: operator error 5 when it is read
// and again when it is written, and the run still ends with 0. The run takes
// place in a child process without the rights of root, whom no mode bits stop.
TEST_F(ConverterRunTest, ReadOnlySettingsFileGivesOperatorError5TwiceAndEndCode0) {
    WriteFile("src.txt", "x\n");
    std::string stored = SettingsBytes(FullName("src.txt"), "KEEP", 2, 0x1E, 0x4F);
    WriteFile("BREVIKON.CFG", stored);
    chmod("BREVIKON.CFG", 0444);
    chmod(dir.Path().c_str(), 0777);
    AcceptMarginAndColours();

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        auto end = Run({"src.txt", "out.exe"});
        int result = (end.code == 0 ? 0 : 1) | (OperatorErrorAlarms() == 2 ? 0 : 2) | (Exists("OUT.EXE") ? 0 : 4);
        _exit(result);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    int result = WEXITSTATUS(status);
    EXPECT_NE(result, 100) << "could not give up the rights of root";
    EXPECT_EQ(result & 1, 0) << "end code not 0";
    EXPECT_EQ(result & 2, 0) << "not two operator errors";
    EXPECT_EQ(result & 4, 0) << "target not written";
    EXPECT_EQ(ReadFile("BREVIKON.CFG"), stored);
}

TEST_F(ConverterRunTest, FailedWriteReportsThatTheFileCouldNotBeConvertedAndEndsWith1) {
    std::string source;
    for (int i = 0; i < 100000; ++i) source += "eine Zeile Text\n";
    WriteFile("src.txt", source);
    WriteFile("OUT.EXE", "old");
    AcceptMarginAndColours();
    TypeKeys("J");
    rlimit saved, small;
    getrlimit(RLIMIT_FSIZE, &saved);
    small = saved;
    small.rlim_cur = 200000;
    setrlimit(RLIMIT_FSIZE, &small);
    auto end = Run({"src.txt", "out.exe"});
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(end.code, 1);  // the report tells of a failure, and so does the end code
    EXPECT_EQ(ReadFile("OUT.EXE"), "old");
    EXPECT_EQ(TrimmedCodes(8), "Datei " + FullName("src.txt") + " konnte nicht zu OUT.EXEumgewandelt werden.");
    EXPECT_EQ(TrimmedCodes(9), "Programm Brevikon beendet!");
    EXPECT_EQ(OperatorErrorAlarms(), 1);
    EXPECT_TRUE(Exists("BREVIKON.CFG"));  // the run reached its report
}

TEST_F(ConverterRunTest, SourceOfMoreThan65535LinesIsConvertedCompletely) {
    std::string source;
    for (int i = 0; i < 70000; ++i) source += "Zeile\r\n";
    WriteFile("src.txt", source);
    TypeKey(CtrlY);
    TypeKeys("0");
    TypeEnter();
    TypeEnter();
    TypeEnter();
    auto end = Run({"src.txt", "out.exe"});
    EXPECT_EQ(end.code, 0);
    std::string file = ReadFile("OUT.EXE");
    EXPECT_EQ(file.size(), DocumentOffset + 70000u * 7 + 12);
    EXPECT_EQ(TrimmedCodes(9), "OUT.EXE ist nun 503.012 bytes lang!");
}

std::vector<Elf64_Phdr> LoadedSegments(const std::string& image) {
    Elf64_Ehdr h;
    memcpy(&h, image.data(), sizeof h);
    std::vector<Elf64_Phdr> loaded;
    for (unsigned i = 0; i < h.e_phnum; ++i) {
        Elf64_Phdr p;
        memcpy(&p, image.data() + h.e_phoff + i * sizeof p, sizeof p);
        if (p.p_type == PT_LOAD) loaded.push_back(p);
    }
    return loaded;
}

// A file offset in the middle of the image's first loadable segment that
// the loader maps with the given permission.
size_t LoadedOffset(const std::string& image, uint32_t permission) {
    for (auto& p : LoadedSegments(image))
        if ((p.p_flags & permission) && p.p_filesz > 64) return p.p_offset + p.p_filesz / 2;
    return 0;
}

// The seal's file offset in a copy of this test program: its address less
// the load address, placed through the program headers.
size_t SealOffset(const std::string& image) {
    auto loaded = LoadedSegments(image);
    uint64_t address = (uintptr_t)&BrevikonIntegritySeal - (uintptr_t)__executable_start + loaded[0].p_vaddr;
    for (auto& p : loaded)
        if (address >= p.p_vaddr && address < p.p_vaddr + p.p_filesz) return p.p_offset + (address - p.p_vaddr);
    return 0;
}

// For the same answers both ways into the Converter write the same bytes.
TEST_F(ConverterRunTest, BatchRunWritesTheBytesOfTheDialogue) {
    std::string source = "Zeile\tmit Tab\r\n" + std::string(120, 'L') + "\r\nSteuer\x1b" "zeichen\x0c\nletzte";
    WriteFile("src.txt", source);
    AcceptMarginAndColours();  // margin 1 and the colours of a run without settings
    ASSERT_EQ(Run({"src.txt", "dialog"}).code, 0);
    BatchOptions options;
    options.sources = {"src.txt"};
    options.output = "batch";
    options.margin = 1;
    options.quiet = true;
    ASSERT_EQ(BatchConvert(options), 0);
    EXPECT_EQ(ReadFile("batch"), ReadFile("DIALOG.EXE"));
    EXPECT_EQ(ReadFile("batch").substr(13000, 16), " Zeile\tmit Tab\r\n");
}

// Copies of a sealed image with one change each: the check refuses all.
TEST_F(ConverterRunTest, AlteredExecutableStopsWithTheIntegrityWarning) {
    std::string image = ReadFile(SealedImage());
    ASSERT_NE(LoadedOffset(image, PF_X), 0u);
    ASSERT_NE(LoadedOffset(image, PF_W), 0u);
    ASSERT_NE(SealOffset(image), 0u);
    struct Case {
        const char* change;
        std::function<void(std::string&)> alter;
    } cases[] = {
        {"a byte in the ELF header", [](std::string& b) { b[20] ^= 1; }},
        {"a byte of code", [](std::string& b) { b[LoadedOffset(b, PF_X)] ^= 0x40; }},
        {"a byte of data", [](std::string& b) { b[LoadedOffset(b, PF_W)] ^= 0x40; }},
        {"a byte of the seal", [](std::string& b) { b[SealOffset(b) + 3] ^= 1; }},
        {"cut short", [](std::string& b) { b.resize(b.size() / 2); }},
    };
    WriteFile("src.txt", "x\n");
    for (auto& c : cases) {
        SCOPED_TRACE(c.change);
        std::string altered = image;
        c.alter(altered);
        WriteFile("altered", altered);
        IntegrityImagePath = "altered";
        unlink("OUT.EXE");
        memory::Reset();
        memory::At(10000);
        AcceptMarginAndColours();
        auto end = Run({"src.txt", "out.exe"});
        EXPECT_EQ(end.code, 3);
        EXPECT_EQ(TrimmedCodes(1), Cp("Warnung: Die Programmdatei von Brevikon ist beschädigt oder verändert!"));
        EXPECT_EQ(TrimmedCodes(2), Cp("Aus Sicherheitsgründen wird das Programm nicht ausgeführt."));
        EXPECT_EQ(TrimmedCodes(3), Cp("Bitte eine unveränderte Kopie von Brevikon verwenden."));
        EXPECT_EQ(TrimmedCodes(4), "");
        EXPECT_FALSE(Exists("OUT.EXE"));
    }
}

// What stripping and packaging do to an executable leaves the loaded bytes
// alone, and the seal with them.
TEST_F(ConverterRunTest, StrippedOrExtendedCopiesPassTheCheck) {
    const std::string sealed = SealedImage();
    struct Case {
        const char* change;
        std::string command;  // run on the copy "changed"
    } cases[] = {
        {"strip", "strip changed"},
        {"install -s", "install -s changed changed.installed && mv changed.installed changed"},
        {"strip of a packager", "strip --remove-section=.comment --remove-section=.note --strip-unneeded changed"},
        {"debugging link added", "objcopy --only-keep-debug changed changed.debug && "
                                 "objcopy --strip-debug --add-gnu-debuglink=changed.debug changed"},
        {"bytes appended", "printf 'tail' >> changed"},
    };
    WriteFile("src.txt", "x\n");
    for (auto& c : cases) {
        SCOPED_TRACE(c.change);
        WriteFile("changed", ReadFile(sealed));
        ASSERT_EQ(system(("PATH='" + savedPath + "'; " + c.command).c_str()), 0);
        ASSERT_NE(ReadFile("changed"), ReadFile(sealed));
        IntegrityImagePath = "changed";
        unlink("OUT.EXE");
        memory::Reset();
        memory::At(10000);
        AcceptMarginAndColours();
        EXPECT_EQ(Run({"src.txt", "out.exe"}).code, 0);
        EXPECT_TRUE(Exists("OUT.EXE"));
    }
}

// The build's seal goes with the file: an unsealed copy is refused.
TEST_F(ConverterRunTest, ImageThatWasNeverSealedIsRefused) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    WriteFile("src.txt", "x\n");
    IntegrityImagePath = self;
    AcceptMarginAndColours();
    EXPECT_EQ(Run({"src.txt", "out.exe"}).code, 3);
}

TEST_F(ConverterRunTest, UnalteredSealedImagePassesTheCheck) {
    AcceptMarginAndColours();
    WriteFile("src.txt", "x\n");
    EXPECT_EQ(Run({"src.txt", "out.exe"}).code, 0);
}

// A file that cannot be opened is no altered one: the check says on
// standard error that it could not run, and the dialogue goes on.
TEST_F(ConverterRunTest, ImageThatCannotBeOpenedIsSaidAndTheRunGoesOn) {
    IntegrityImagePath = "missing";
    AcceptMarginAndColours();
    WriteFile("src.txt", "x\n");
    int saved = dup(STDERR_FILENO);
    int err = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(err, 0);
    dup2(err, STDERR_FILENO);
    int code = Run({"src.txt", "out.exe"}).code;
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(err);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile("err"), UncheckedNote);
    EXPECT_TRUE(Exists("OUT.EXE"));
}


// The settings file found in a deep directory is read and rewritten under
// its whole name. The file that a name cut to 79 characters would have
// reached (resolved case-insensitively) is a bystander that must stay.
TEST_F(ConverterRunTest, SettingsFileInADeepDirectoryKeepsItsWholeName) {
    for (size_t depth : {70u, 200u}) {
        SCOPED_TRACE(depth);
        std::string deep = DeepDirectory(dir.Path(), depth, depth == 70 ? 'd' : 'e');
        ASSERT_EQ(chdir(deep.c_str()), 0);
        std::string settings = deep + "/BREVIKON.CFG";
        std::string cut = settings.substr(0, 79);
        ASSERT_NE(cut.back(), '/');
        std::transform(cut.begin() + (long)cut.rfind('/'), cut.end(), cut.begin() + (long)cut.rfind('/'),
                       [](char c) { return (char)tolower((unsigned char)c); });
        WriteFile(cut, "a bystander");
        WriteFile("src.txt", "x\n");

        memory::Reset();
        memory::At(10000);
        AcceptMarginAndColours();
        EXPECT_EQ(Run({"src.txt", "out.exe"}).code, 0);
        ASSERT_TRUE(Exists(settings));

        // The second run finds the file by its full name, offers what it
        // holds and writes it back.
        memory::Reset();
        memory::At(10000);
        TypeEnter();  // the target field offers OUT
        TypeKey(CtrlY);
        TypeKeys("6");
        TypeEnter();
        TypeEnter();
        TypeEnter();
        TypeKeys("J");
        auto end = Run({"src.txt"});
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(OperatorErrorAlarms(), 0);
        EXPECT_EQ(ParseSettings(ReadFile(settings)).margin, 6);
        EXPECT_EQ(ParseSettings(ReadFile(settings)).targetBase, "OUT");
        EXPECT_EQ(ReadFile(cut), "a bystander");
        ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    }
}

// F1 in the source field, the mark moved down over `downs` entries, Enter;
// then the target typed over what the field offers.
void ChooseWithF1AndTarget(int downs, const std::string& target) {
    memory::After(500);
    memory::Extended(59);
    for (int i = 0; i < downs; ++i) {
        memory::After(500);
        memory::Extended(80);
    }
    TypeEnter();
    TypeKey(CtrlY);
    TypeKeys(target);
    TypeEnter();
}

// Two names that differ only in case are two files: the one named is the
// one used, on the command line, in the file selector and as a directory.
TEST_F(ConverterRunTest, CaseTwinsTheOneNamedIsTheOneUsed) {
    WriteFile("notes.txt", "lower\n");
    WriteFile("NOTES.TXT", "UPPER\n");
    WriteFile("a.txt", "small a\n");
    WriteFile("A.TXT", "capital A\n");
    mkdir("Dir", 0755);
    mkdir("DIR", 0755);
    WriteFile("Dir/x.txt", "in Dir\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void()> keys;
        std::string text;    // the converted line
        std::string target;  // where the file is written
    } cases[] = {
        {"lower-case source", {"notes.txt", "out"}, [] {}, " lower", "OUT.EXE"},
        {"upper-case source", {"NOTES.TXT", "out"}, [] {}, " UPPER", "OUT.EXE"},
        // The list holds A.TXT before a.txt (alike apart from case, then by bytes).
        {"F1 on the second twin", {}, [] { ChooseWithF1AndTarget(1, "out"); }, " small a", "OUT.EXE"},
        {"source in the directory named", {"Dir/x.txt", "out"}, [] {}, " in Dir", "OUT.EXE"},
        {"target in the directory named", {"Dir/x.txt", "Dir/out"}, [] {}, " in Dir", "Dir/OUT.EXE"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        unlink("OUT.EXE");
        unlink("Dir/OUT.EXE");
        memory::Reset();
        memory::At(10000);
        c.keys();
        AcceptMarginAndColours();
        auto end = Run(c.args);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(ReadFile(c.target).substr(13000), c.text + "\r\n\r\n--Ende--\r\n");
    }
    EXPECT_EQ(DirectoryNames("DIR"), std::vector<std::string>{});

    // The twin holding the target's name does not draw the target to it.
    WriteFile("DIR/OUT.EXE", "the twin's");
    unlink("Dir/OUT.EXE");
    memory::Reset();
    memory::At(10000);
    AcceptMarginAndColours();
    EXPECT_EQ(Run({"Dir/x.txt", "Dir/out"}).code, 0);
    EXPECT_EQ(ReadFile("Dir/OUT.EXE").substr(13000), " in Dir\r\n\r\n--Ende--\r\n");
    EXPECT_EQ(ReadFile("DIR/OUT.EXE"), "the twin's");
}

// Names that code page 437 cannot show look alike in the list; the choice
// still opens the file chosen.
TEST_F(ConverterRunTest, FileSelectorChoiceOfANameOutsideTheCodePageOpensThatFile) {
    WriteFile("中国.txt", "China\n");
    WriteFile("日本.txt", "Japan\n");
    struct Case {
        int downs;
        std::string text;
    } cases[] = {{0, " China"}, {1, " Japan"}};  // in byte order of the names
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        memory::Reset();
        memory::At(10000);
        ChooseWithF1AndTarget(c.downs, "out");
        AcceptMarginAndColours();
        auto end = Run({});
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(ReadFile("OUT.EXE").substr(13000), c.text + "\r\n\r\n--Ende--\r\n");
        unlink("OUT.EXE");  // not to stand in the list of the next case
        unlink("BREVIKON.CFG");
    }
}

// The free space is asked of the target's directory, which may lie on
// another file system than the current directory, and the message names it.
TEST_F(ConverterRunTest, FreeSpaceIsMeasuredWhereTheTargetGoes) {
    mkdir("elsewhere", 0755);
    WriteFile("src.txt", "ab\n");
    MeasureFreeBytes = FixedFreeBytes;
    freeFigure = 100;
    auto end = Run({"src.txt", "elsewhere/out"});
    EXPECT_EQ(end.code, 2);
    EXPECT_EQ(measuredDirectory, dir / "elsewhere");
    EXPECT_EQ(TrimmedCodes(8), "Auf Laufwerk " + dir / "elsewhere" + " sind nur 100 Bytes frei!");
    EXPECT_FALSE(Exists("elsewhere/OUT.EXE"));

    memory::Reset();
    memory::At(10000);
    freeFigure = 3 + 17000;
    AcceptMarginAndColours();
    EXPECT_EQ(Run({"src.txt", "elsewhere/out"}).code, 0);
    EXPECT_EQ(measuredDirectory, dir / "elsewhere");
}

// A device or a pipe is no document: the source file-error screen, at once.
// A settings file that is a pipe is an unreadable settings file and never
// holds up the start.
TEST_F(ConverterRunTest, SourcesThatAreNoOrdinaryFileAreRefused) {
    ASSERT_EQ(mkfifo("pipe.txt", 0644), 0);
    for (std::string source : {std::string("/dev/zero"), std::string("pipe.txt")}) {
        SCOPED_TRACE(source);
        memory::Reset();
        memory::At(10000);
        AcceptMarginAndColours();
        auto end = Run({source, "out"});
        EXPECT_EQ(end.code, 1);
        EXPECT_EQ(TrimmedCodes(8), "Es trat ein Fehler bei der Bearbeitung der Quell-Datei auf!");
        EXPECT_FALSE(Exists("OUT.EXE"));
    }
}

TEST_F(ConverterRunTest, SettingsFileThatIsAPipeGivesOperatorError5) {
    WriteFile("src.txt", "x\n");
    ASSERT_EQ(mkfifo("BREVIKON.CFG", 0644), 0);
    AcceptMarginAndColours();
    auto end = Run({"src.txt", "out"});
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(OperatorErrorAlarms(), 2);  // reading at the start, writing at the end
    struct stat st;
    ASSERT_EQ(stat("BREVIKON.CFG", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(Exists("OUT.EXE"));
}

// A name longer than a run can hold is refused, never cut to one that names
// another file: here the first 255 characters name an existing document.
TEST_F(ConverterRunTest, NamesLongerThan255CharactersGetTheFileErrorScreen) {
    std::string stem = dir.Path() + "/";
    std::string chain;
    while (stem.size() + chain.size() < 200) {
        chain += std::string(50, 'p') + "/";
        ASSERT_EQ(mkdir((stem + chain).c_str(), 0755), 0);
    }
    std::string cutSource = stem + chain + std::string(255 - stem.size() - chain.size(), 'q');
    ASSERT_EQ(cutSource.size(), 255u);
    WriteFile(cutSource, "must not be converted\n");
    WriteFile("src.txt", "x\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string kind;
    } cases[] = {
        {"source", {cutSource + std::string(45, 'q'), "out"}, "Quell"},
        {"target", {"src.txt", dir.Path() + "/" + std::string(299, 't')}, "Ziel"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        memory::Reset();
        memory::At(10000);
        AcceptMarginAndColours();
        auto end = Run(c.args);
        EXPECT_EQ(end.code, 1);
        EXPECT_EQ(TrimmedCodes(8), "Es trat ein Fehler bei der Bearbeitung der " + c.kind + "-Datei auf!");
    }
    std::vector<std::string> names = DirectoryNames(dir.Path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty", std::string(50, 'p'), "src.txt"}));
}

// Control characters of a file name are shown as their glyphs: none rings,
// moves the cursor or splits a line.
TEST_F(ConverterRunTest, ControlCharactersInANameAreShownAsGlyphs) {
    struct Case {
        std::string name;
    } cases[] = {{"cr\rzz.txt"}, {"bs\bx.txt"}, {"bel\ax.txt"}, {"lf\nx.txt"}, {"esc\x1bx.txt"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, "x\n");
        memory::Reset();
        memory::At(10000);
        AcceptMarginAndColours();
        if (Exists("OUT.EXE")) TypeKeys("J");
        bool overwrite = Exists("OUT.EXE");
        auto end = Run({c.name, "out"});
        EXPECT_EQ(end.code, 0);
        std::string shown = FullName(c.name);
        EXPECT_EQ(TrimmedCodes(8), "Habe erfolgreich " + shown + " zu OUT.EXE konvertiert.");
        EXPECT_EQ(TrimmedCodes(9), "OUT.EXE ist nun 13.016 bytes lang!");
        EXPECT_EQ(memory::Bells(), overwrite ? 1u : 0u);  // only the overwrite question rings
        unlink(c.name.c_str());
    }

    // A remembered name in the source field, the same.
    WriteFile("BREVIKON.CFG", SettingsBytes("ab\a\rc", "", 1, 0x17, 0x70));
    memory::Reset();
    memory::At(10000);
    auto end = Run();
    ASSERT_TRUE(end.inputExhausted);
    EXPECT_EQ(AreaRow(5), "Quelldatei      : ab\a\rc");
    EXPECT_EQ(memory::Bells(), 0u);
}

// Where the directory may not be written but the target may, J writes the
// target in place. A source that cannot be opened leaves it as it was; a
// write that fails there is reported as a failure, and the report says that
// the target was damaged. A link that points nowhere is no target: the
// file-error screen, and the link stays. In a child without the rights of
// root, whom no mode bits stop.
TEST_F(ConverterRunTest, TargetsInAReadOnlyDirectoryAndDanglingLinks) {
    mkdir("fest", 0755);
    WriteFile("fest/OUT.EXE", "old");
    chmod("fest/OUT.EXE", 0666);
    chmod("fest", 0555);
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "eine Zeile Text\n";
    WriteFile("src.txt", "x\n");
    WriteFile("big.txt", lines);
    WriteFile("secret.txt", "geheim\n");
    chmod("secret.txt", 0);
    ASSERT_EQ(symlink("nirgends/ziel.exe", "link.exe"), 0);
    chmod(dir.Path().c_str(), 0777);

    std::string got = AsOrdinaryUser([this] {
        std::string out;
        AcceptMarginAndColours();
        TypeKeys("J");
        int code = Run({"secret.txt", "fest/out.exe"}).code;
        out += std::to_string(code) + " " + TrimmedCodes(8) + " " + ReadFile("fest/OUT.EXE") + "\n";

        memory::Reset();
        memory::At(10000);
        AcceptMarginAndColours();
        TypeKeys("J");
        code = Run({"src.txt", "fest/out.exe"}).code;
        out += std::to_string(code) + " " + ReadFile("fest/OUT.EXE").substr(DocumentOffset) + "\n";

        memory::Reset();
        memory::At(10000);
        AcceptMarginAndColours();
        TypeKeys("J");
        rlimit small = {100000, 100000};
        setrlimit(RLIMIT_FSIZE, &small);
        code = Run({"big.txt", "fest/out.exe"}).code;
        return out + std::to_string(code) + " " + TrimmedCodes(8).substr(TrimmedCodes(8).find(" konnte")) + "\n" +
               TrimmedCodes(9) + "\n" + TrimmedCodes(10);
    });
    EXPECT_EQ(got, std::string("1 Es trat ein Fehler bei der Bearbeitung der Quell-Datei auf! old\n"
                               "0  x\r\n\r\n--Ende--\r\n\n"
                               "1  konnte nicht zu FEST/OUT.EXEumgewandelt werden.\n") +
                       Cp("Die alte Zieldatei ist dabei beschädigt worden!") + "\nProgramm Brevikon beendet!");
    EXPECT_EQ(DirectoryNames("fest"), std::vector<std::string>{"OUT.EXE"});

    memory::Reset();
    memory::At(10000);
    AcceptMarginAndColours();
    EXPECT_EQ(Run({"src.txt", "link.exe"}).code, 1);
    EXPECT_EQ(TrimmedCodes(8), "Es trat ein Fehler bei der Bearbeitung der Ziel-Datei auf!");
    char target[64] = {};
    ASSERT_GT(readlink("link.exe", target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "nirgends/ziel.exe");
}
}  // namespace
