// Cyrillic and Greek paragraphs, code page 437's pictures and the plain
// forms of the signs it has only among the codes 14 to 31, through the real
// Converter into a real file, and shown by the real Viewer: in its page
// under tmux and in the text it writes into a pipe.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "tests/converter/converter_test_support.h"
#include "tests/support/tmux_session.h"
#include "viewer/file_layout.h"

using namespace converter_test;

namespace {

const std::string Converter = BREVIKON_PROGRAM;

const std::string Source =
    // Russian, BGN/PCGN letter by letter
    "Москва — столица России. Щука и жёлтый ёж съели яблоко.\r\n"
    // Greek, ELOT 743 letter by letter; a letter alone keeps its glyph
    "Η Αθήνα είναι η πρωτεύουσα της Ελλάδας. Ευχαριστώ!\r\n"
    "Formel: α + β = π, Σ x, 10 μs, Ω, λ\r\n"
    // the pictures of codes 1 to 8 and 11, and signs of codes 14 to 31
    "☺ ☻ ♥ ♦ ♣ ♠ ♪ ← ♂ | § 5 BGB ¶ 2 → ► ▲ ↑\r\n";

const std::string Written =
    "Moskva - stolitsa Rossii. Shchuka i zh\x89ltyy \x89zh s\"eli yabloko.\r\n"
    "I Athina einai i proteyoysa tis Elladas. Eycharisto!\r\n"
    "Formel: \xe0 + \xe1 = \xe3, \xe4 x, 10 \xe6s, \xea, l\r\n"
    "\x01 \x02 \x03 \x04 \x05 \x06 \x07 \x08 \x0b | Par. 5 BGB P. 2 -> > ^ ^\r\n";

const std::string Shown[] = {
    "Moskva - stolitsa Rossii. Shchuka i zhëltyy ëzh s\"eli yabloko.",
    "I Athina einai i proteyoysa tis Elladas. Eycharisto!",
    "Formel: α + ß = π, Σ x, 10 µs, Ω, l",
    "☺ ☻ ♥ ♦ ♣ ♠ ♪ ← ♂ | Par. 5 BGB P. 2 -> > ^ ^",
};

// A byte count as batch mode writes it: 13.229.
std::string Grouped(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

class Transliteration : public testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "texte.txt", Source);
        int status = system(("cd " + ShellQuote(dir.Path()) + " && " + ShellQuote(Converter) +
                             " -o texte texte.txt < /dev/null > log 2>&1")
                                .c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(dir / "log");
    }
    TemporaryDirectory dir;
};

TEST_F(Transliteration, FileHoldsTheSchemesFormsAndThePicturesCodes) {
    std::string file = ReadFile(dir / "texte");
    EXPECT_EQ(file.substr(DocumentOffset), Written + "\r\n--Ende--\r\n");
    EXPECT_EQ(ReadFile(dir / "log"), "brevikon: texte.txt: nach texte umgewandelt, " +
                                         Grouped(file.size()) + " Bytes, gelesen als UTF-8\n");
}

TEST_F(Transliteration, ViewerPipesThePicturesAsTheirCharacters) {
    std::string text;
    FILE* pipe = popen(("cd " + ShellQuote(dir.Path()) + " && ./texte | cat").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    std::string expected;
    for (const std::string& line : Shown) expected += line + "\n";
    EXPECT_EQ(text, expected + "\n--Ende--\n");
}

TEST_F(Transliteration, ViewerShowsThePicturesOnItsPage) {
    REQUIRE_TMUX();
    TmuxSession tmux("cd " + ShellQuote(dir.Path()) + " && ./texte");
    ASSERT_TRUE(tmux.WaitFor("--Ende--")) << tmux.Capture();
    std::vector<std::string> lines = tmux.Lines();
    ASSERT_GT(lines.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[1 + i], Shown[i]) << tmux.Capture();
}

}  // namespace
