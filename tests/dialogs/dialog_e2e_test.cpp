// The source-file field of the Converter on a real terminal: F1 opens the file
// selector, the directory mode walks into a subdirectory, and the chosen file
// (a long name with blanks) is the one converted.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

const std::string Converter = BREVIKON_CONVERTER;

std::string Screen(const TmuxSession& tmux) {
    std::string s;
    for (const auto& line : tmux.Lines()) s += line + "\n";
    return s;
}

// A row's text without the window frame, blanks dropped.
std::string WithoutBlanks(std::string s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}
std::string Inside(std::string row) {
    const std::string frame = "║";
    for (size_t at; (at = row.find(frame)) != std::string::npos;) row.erase(at, frame.size());
    return row;
}

TEST(DialogsOnATerminal, EditLineF1SelectorAndChoice) {
    REQUIRE_TMUX();
    TemporaryDirectory scratch("dialogs-e2e");
    fs::path dir = fs::canonical(scratch.Path());
    fs::create_directory(dir / "Unter Ordner");
    std::ofstream(dir / "b.txt") << "falsche Datei\r\n";
    std::ofstream(dir / "Unter Ordner" / "innen datei mit langem Namen.txt") << "Inhalt der gewählten Datei\r\n";

    {
        std::string command = "cd ";
        command += ShellQuote(dir.string());
        command += " && ";
        command += ShellQuote(Converter);
        command += "; echo END $?";
        TmuxSession tmux(command);
        ASSERT_TRUE(tmux.WaitFor("F1 : Auswählen")) << Screen(tmux);
        tmux.SendKeys({"F1"});
        ASSERT_TRUE(tmux.WaitFor("Ver.wechseln")) << Screen(tmux);
        ASSERT_TRUE(tmux.WaitFor("b       .txt")) << Screen(tmux);

        tmux.SendKeys({"v"});  // the directory mode: "\", "..", the subdirectory
        ASSERT_TRUE(tmux.WaitFor("Unter Ordner   Dircetory")) << Screen(tmux);
        ASSERT_TRUE(tmux.WaitFor("\\              Dircetory")) << Screen(tmux);
        tmux.SendKeys({"Down", "Enter"});  // from ".." to the subdirectory, into it
        ASSERT_TRUE(tmux.WaitUntilGone("Unter Ordner   Dircetory")) << Screen(tmux);
        EXPECT_NE(Screen(tmux).find("..             Dircetory"), std::string::npos) << Screen(tmux);
        tmux.SendKeys({"Escape"});  // its files
        ASSERT_TRUE(tmux.WaitFor("innen d».txt")) << Screen(tmux);

        tmux.SendKeys({"Enter"});
        // The answer stands in the field's place, the whole name; the next prompt follows.
        ASSERT_TRUE(tmux.WaitFor("Zieldatei")) << Screen(tmux);
        auto lines = tmux.Lines();
        std::string shown;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            size_t at = lines[i].find("Quelldatei      : ");
            if (at == std::string::npos) continue;
            // The answer wraps inside the Converter's window: this row and the next.
            shown = Inside(lines[i].substr(at + 18)) + Inside(lines[i + 1]);
            break;
        }
        std::string chosen = (dir / "Unter Ordner" / "innen datei mit langem Namen.txt").string();
        EXPECT_EQ(WithoutBlanks(shown), WithoutBlanks(chosen));
        EXPECT_EQ(Screen(tmux).find("Ver.wechseln"), std::string::npos);  // the selector's screen is gone

        // The rest of the run with what it offers: target name, margin, two colours.
        tmux.SendKeys({"C-y"});
        tmux.SendText("AUS");
        tmux.SendKeys({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("Rand")) << Screen(tmux);
        tmux.SendKeys({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("Bitte Farbe")) << Screen(tmux);
        tmux.SendKeys({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("Schriftfarbe    : $")) << Screen(tmux);  // the second picker is open
        tmux.SendKeys({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("END ", 10000)) << Screen(tmux);
        EXPECT_NE(Screen(tmux).find("END 0"), std::string::npos) << Screen(tmux);
    }

    // Written in the start directory, which the selector put back, from the
    // file chosen in the subdirectory.
    ASSERT_TRUE(fs::exists(dir / "AUS.EXE"));
    std::string bytes = ReadFile(dir / "AUS.EXE");
    EXPECT_NE(bytes.find("Inhalt der gew"), std::string::npos);
    EXPECT_EQ(bytes.find("falsche Datei"), std::string::npos);
}

}  // namespace
