// The batch command line: each option, bad values, "--", unknown options,
// and the default target names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/batch/command_line.h"

namespace {

// Checks how the batch command line is turned into a Command, and how a default target name is
// derived from a source name. Parse puts a program name in front of the arguments, builds an argv
// as main would receive it and hands it to ParseCommandLine. Most tests are tables: a row holds
// the input and the expected result, and a loop runs the rows under a trace that names the failing
// one. The argument strings live in static storage that the next Parse call overwrites, so no
// pointer into argv may be used across two calls.
Command Parse(std::vector<std::string> args) {
    static std::vector<std::string> kept;
    kept = args;
    kept.insert(kept.begin(), "brevikon");
    // The pointers lead into the strings of kept, so argv is filled only after the program name is
    // inserted; a later insert could move the strings and leave the pointers dangling.
    static std::vector<char*> argv;
    argv.clear();
    for (auto& a : kept) argv.push_back(a.data());
    // As for main, argv ends with a null pointer that argc does not count: {"-q"} gives argc 2 and
    // three entries.
    argv.push_back(nullptr);
    return ParseCommandLine((int)kept.size(), argv.data());
}

TEST(CommandLine, WithoutAnOptionTheDialogueRuns) {
    // Names alone never make a usage error here, not even three of them; it takes an option to
    // leave the dialogue.
    for (auto args : std::vector<std::vector<std::string>>{{}, {"doc.txt"}, {"doc.txt", "out"}, {"a", "b", "c"}}) {
        EXPECT_EQ(Parse(args).kind, CommandKind::Dialogue);
    }
}

TEST(CommandLine, OptionsInEveryForm) {
    // A row pairs arguments with a predicate over the parsed options. A value may follow as its
    // own argument, after "=" or directly behind the short letter: "-m20" gives margin 20. Options
    // may come after the source, short flags may be joined as in "-fqw", and of two encodings the
    // last one counts, even when it is auto.
    struct Case {
        std::vector<std::string> args;
        std::function<bool(const BatchOptions&)> holds;
    } cases[] = {
        {{"-o", "out", "doc.txt"}, [](auto& o) { return o.output == "out" && o.sources == std::vector<std::string>{"doc.txt"}; }},
        {{"--output=Out.Exe", "doc.txt"}, [](auto& o) { return o.output == "Out.Exe"; }},
        {{"--output", "x", "doc.txt"}, [](auto& o) { return o.output == "x"; }},
        {{"doc.txt", "-oout"}, [](auto& o) { return o.output == "out" && o.sources.size() == 1; }},
        {{"-d", "dir", "a.txt", "b.txt"}, [](auto& o) { return o.directory == "dir" && o.sources.size() == 2; }},
        {{"--directory=dir/", "a.txt"}, [](auto& o) { return o.directory == "dir/"; }},
        {{"-m", "0", "a.txt"}, [](auto& o) { return o.margin == 0; }},
        {{"-m20", "a.txt"}, [](auto& o) { return o.margin == 20; }},
        {{"--margin=07", "a.txt"}, [](auto& o) { return o.margin == 7; }},
        {{"--text-colour=1e", "a.txt"}, [](auto& o) { return o.textColour == 0x1E && o.helpColour == 0x70; }},
        {{"--bar-colour", "$4F", "a.txt"}, [](auto& o) { return o.helpColour == 0x4F && o.textColour == 0x17; }},
        {{"--text-color=07", "a.txt"}, [](auto& o) { return o.textColour == 0x07; }},
        {{"-e", "CP437", "a.txt"}, [](auto& o) { return o.encoding == TextEncoding::Cp437; }},
        {{"--encoding=utf-8", "a.txt"}, [](auto& o) { return o.encoding == TextEncoding::Utf8; }},
        {{"-elatin1", "a.txt"}, [](auto& o) { return o.encoding == TextEncoding::Windows1252; }},
        {{"--encoding=auto", "-e", "utf16be", "a.txt"}, [](auto& o) { return o.encoding == TextEncoding::Utf16Be; }},
        {{"--encoding=utf16le", "-e", "auto", "a.txt"}, [](auto& o) { return o.encoding == TextEncoding::Detect; }},
        {{"-fqw", "a.txt"}, [](auto& o) { return o.force && o.quiet && o.wrap; }},
        {{"--force", "--quiet", "--wrap", "a.txt"}, [](auto& o) { return o.force && o.quiet && o.wrap; }},
        {{"-q", "a.txt"}, [](auto& o) {  // the defaults of every other option
             // One harmless flag is enough to reach Convert, so the other fields show their
             // initial values.
             return !o.force && !o.wrap && o.margin == 0 && o.textColour == 0x17 && o.helpColour == 0x70 &&
                    o.encoding == TextEncoding::Detect && o.output.empty() && o.directory.empty();
         }},
        {{"-q", "--", "-x.txt", "--help"}, [](auto& o) { return o.sources == std::vector<std::string>{"-x.txt", "--help"}; }},
        {{"--", "a.txt"}, [](auto& o) { return o.sources == std::vector<std::string>{"a.txt"}; }},
        // "-": standard input as the source, standard output as the target.
        {{"-o", "out", "-"}, [](auto& o) { return o.output == "out" && o.sources == std::vector<std::string>{"-"}; }},
        {{"-o", "-", "a.txt"}, [](auto& o) { return o.output == "-" && o.sources == std::vector<std::string>{"a.txt"}; }},
        {{"-o-", "--", "-"}, [](auto& o) { return o.output == "-" && o.sources == std::vector<std::string>{"-"}; }},
    };
    for (auto& c : cases) {
        std::string shown;
        // The arguments are joined only for the failure message, since a failed predicate by
        // itself reports nothing but false.
        for (auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        Command command = Parse(c.args);
        // ASSERT leaves the whole test at the first row that is not a conversion, because its
        // options would say nothing; the parser's own message is printed with it.
        ASSERT_EQ(command.kind, CommandKind::Convert) << command.problem;
        EXPECT_TRUE(c.holds(command.options));
    }
}

TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(Parse({"--help"}).kind, CommandKind::Help);
    // Help wins even as the last argument, behind an otherwise complete conversion. After "--" the
    // same word is a plain source name, as a row of the table above shows.
    EXPECT_EQ(Parse({"-q", "a.txt", "--help"}).kind, CommandKind::Help);
    EXPECT_EQ(Parse({"--version"}).kind, CommandKind::Version);
    EXPECT_EQ(Parse({"-h"}).kind, CommandKind::Help);
    EXPECT_EQ(Parse({"-V", "-q", "a.txt"}).kind, CommandKind::Version);
    EXPECT_EQ(Parse({"--he"}).kind, CommandKind::Help);  // a unique abbreviation, as GNU tools take it
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
    // The expected text is the bare message, without the program name that the finished program
    // puts before it. An unknown option is named without its value, and in "-fz" only the letter z
    // is blamed. An option that needs a value takes the next argument even if it starts with a
    // dash or is empty, so "-m -1" complains about the margin and not about an option "-1". A lone
    // "-q" lacks a source, while no arguments at all mean the dialogue.
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"--bogus", "a.txt"}, "unbekannte Option »--bogus«"},
        {{"--bogus=3", "a.txt"}, "unbekannte Option »--bogus«"},
        {{"-x", "a.txt"}, "unbekannte Option »-x«"},
        {{"--wrap", "-fz", "a.txt"}, "unbekannte Option »-z«"},
        {{"a.txt", "-o"}, "Option »-o« braucht einen Wert"},
        {{"a.txt", "--margin"}, "Option »--margin« braucht einen Wert"},
        {{"--force=yes", "a.txt"}, "Option »--force« nimmt keinen Wert"},
        {{"-m", "21", "a.txt"}, "Rand »21«: erlaubt sind die Zahlen 0 bis 20"},
        {{"-m", "-1", "a.txt"}, "Rand »-1«: erlaubt sind die Zahlen 0 bis 20"},
        {{"-m", "", "a.txt"}, "Rand »«: erlaubt sind die Zahlen 0 bis 20"},
        {{"-m", "5x", "a.txt"}, "Rand »5x«: erlaubt sind die Zahlen 0 bis 20"},
        {{"-m", "$A", "a.txt"}, "Rand »$A«: erlaubt sind die Zahlen 0 bis 20"},
        {{"--text-colour=1", "a.txt"}, "Farbe »1«: erwartet sind zwei Hex-Ziffern wie 1E"},
        {{"--text-colour=123", "a.txt"}, "Farbe »123«: erwartet sind zwei Hex-Ziffern wie 1E"},
        {{"--bar-colour=g0", "a.txt"}, "Farbe »g0«: erwartet sind zwei Hex-Ziffern wie 1E"},
        {{"-e", "ebcdic", "a.txt"},
         "unbekannte Kodierung »ebcdic« (bekannt: auto, cp437, windows-1252 (latin1), utf-8, utf-16le, utf-16be, "
         "iso-8859-15 (latin9), iso-8859-2 (latin2), windows-1250, windows-1251, koi8-r, iso-8859-7, cp850, cp852)"},
        {{"-q"}, "keine Quelldatei angegeben"},
        {{"-o", "out", "a.txt", "b.txt"}, "-o gilt für genau eine Quelldatei"},
        {{"-o", "out", "-d", "dir", "a.txt"}, "-o und -d schließen einander aus"},
        {{"-o", "", "a.txt"}, "das Ziel von -o ist leer"},
        {{"-"}, "die Standardeingabe als Quelle braucht ein Ziel mit -o"},
        {{"-q", "a.txt", "-"}, "die Standardeingabe als Quelle braucht ein Ziel mit -o"},
        {{"-d", "dir", "-"}, "die Standardeingabe als Quelle braucht ein Ziel mit -o"},
    };
    for (auto& c : cases) {
        std::string shown;
        for (auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        Command command = Parse(c.args);
        // EXPECT rather than ASSERT, so that a wrong kind still shows the message that came with
        // it.
        EXPECT_EQ(command.kind, CommandKind::UsageError);
        EXPECT_EQ(command.problem, c.problem);
    }
}

TEST(CommandLine, DefaultTargetDropsTheLastExtension) {
    // The source's directory is dropped and the given one put in front, with a slash only where it
    // lacks one. Only the last extension goes: "texte/kapitel.1.txt" becomes "kapitel.1". An empty
    // target means that no name could be derived, as for "README". The leading dot of ".profile"
    // starts no extension, nor does a dot in a directory name.
    struct Case {
        std::string source, directory, target;
    } cases[] = {
        {"doc.txt", "", "doc"},
        {"Doc.TXT", "", "Doc"},
        {"archiv.tar.gz", "", "archiv.tar"},
        {"texte/kapitel.1.txt", "", "kapitel.1"},
        {"/abs/pfad/notiz.md", "", "notiz"},
        {"doc.txt", "aus", "aus/doc"},
        {"in/doc.txt", "aus/", "aus/doc"},
        {"doc.", "", "doc"},
        {"README", "", ""},
        {".profile", "", ""},
        {"ver.zeichnis/README", "", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(DefaultTarget(c.source, c.directory), c.target);
    }
}

// A Windows file is a program that Windows finds by its extension.
// Windows and DOS find a program by its extension.
TEST(CommandLine, DefaultTargetOfAWindowsOrDosFileIsNameDotExe) {
    // For windows and dos the stem is put in capitals and gets ".EXE", while the directory stays
    // as written: "in/Brief.2.txt" with "aus" gives "aus/BRIEF.2.EXE". Only ASCII letters change,
    // so "grüße" becomes "GRüßE". A source without an extension still gives an empty target, and
    // aarch64 keeps the plain rule.
    struct Case {
        std::string source, directory, machine, target;
    } cases[] = {
        {"handbuch.txt", "", "windows", "HANDBUCH.EXE"},
        {"in/Brief.2.txt", "aus", "windows", "aus/BRIEF.2.EXE"},
        {"README", "", "windows", ""},
        {"Brief.TXT", "aus", "dos", "aus/BRIEF.EXE"},
        {"in/grüße.txt", "", "dos", "GRüßE.EXE"},
        {"handbuch.txt", "", "aarch64", "handbuch"},
    };
    for (auto& c : cases) {
        // The machine belongs in the trace because "handbuch.txt" occurs twice with different
        // targets.
        SCOPED_TRACE(c.source + " " + c.machine);
        EXPECT_EQ(DefaultTarget(c.source, c.directory, c.machine), c.target);
    }
}

}  // namespace
