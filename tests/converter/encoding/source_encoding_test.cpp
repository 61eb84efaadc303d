// Sources in Windows-1252, UTF-8 and UTF-16 through the real writer, on real
// files: what each character becomes in the written file (read back from
// offset 13000), the line rules after transcoding, the stand-in count, and
// characters cut by the borders of the source's read stretches.
#include <unistd.h>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "converter/dialogue/dialogue_write.h"
#include "converter/writer/self_listing_file.h"
#include "tests/converter/converter_test_support.h"
#include "platform/core/cp437.h"
#include "tests/support/memory_backend.h"
#include "toolkit/console.h"
#include "toolkit/toolkit_startup.h"

using namespace converter_test;

namespace {

struct Request {
    unsigned margin = 0;
    TextEncoding encoding = TextEncoding::Detect;
    bool wrap = false;
    int startRow = 1;  // the row of the text area the dialogue's writer starts on
} request;
WriteOutcome outcome;
TextReading shownReading;

// The writer as batch mode calls it: told the encoding, or detecting it.
void WriteAsTold() {
    outcome = WriteSelfListingAtPaths("source.txt", "TARGET.EXE",
                                      {request.margin, 0x17, 0x70, request.wrap, request.encoding}, {nullptr, nullptr});
}

// The dialogue's writer, with its progress lines in the Converter's text area.
int DialogueWriter(int, char**) {
    static uint8_t arena[64 * 1024];
    ToolkitStart(arena, sizeof arena);
    SetTextWindow(6, 8, 75, 20);
    MoveCursor(1, request.startRow);
    shownReading = WriteSelfListingFile(RunFile{Counted("source.txt"), "source.txt"},
                                        RunFile{Counted("TARGET.EXE"), "TARGET.EXE"}, request.margin, 0x17, 0x70)
                       .reading;
    return 0;
}

// Code page 437 for a text written in UTF-8, character by character through
// the code page's glyph table: the expectations read as what the Viewer shows.
std::string Cp437(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        uint8_t c = (uint8_t)utf8[i];
        unsigned more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t cp = more == 0 ? c : c & (0x3F >> more);
        for (unsigned k = 1; k <= more; ++k) cp = cp << 6 | ((uint8_t)utf8[i + k] & 0x3F);
        i += 1 + more;
        int code = Cp437FromUnicode(cp);
        EXPECT_GE(code, 0) << "U+" << std::hex << cp << " is no glyph of code page 437";
        out += (char)code;
    }
    return out;
}

std::string Utf16(const std::u16string& text, bool bigEndian, bool mark = true) {
    std::string out;
    std::u16string all = mark ? u"\uFEFF" + text : text;
    for (char16_t u : all) {
        char hi = (char)(u >> 8), lo = (char)(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// Where two long texts first differ, for a readable failure.
::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    size_t at = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin();
    size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at " << at << ":\n  "
                                         << ::testing::PrintToString(actual.substr(from, 80)) << "\n  "
                                         << ::testing::PrintToString(expected.substr(from, 80));
}

class SourceEncoding : public InFreshDirectory {
protected:
    void SetUp() override {
        InFreshDirectory::SetUp();
        request = Request{};
    }
    // The document text of the written file, without its end lines.
    std::string Convert(const std::string& source, TextEncoding encoding = TextEncoding::Detect, unsigned margin = 0) {
        WriteFile("source.txt", source);
        request.encoding = encoding;
        request.margin = margin;
        WriteAsTold();
        EXPECT_EQ(outcome.failed, WriteStep::Done);
        std::string file = ReadFile("TARGET.EXE");
        const std::string end = "\r\n--Ende--\r\n";
        EXPECT_GE(file.size(), 13000 + end.size());
        EXPECT_EQ(file.substr(file.size() - end.size()), end);
        return file.substr(13000, file.size() - 13000 - end.size());
    }
    void ShowConversion(const std::string& source) {
        WriteFile("source.txt", source);
        memory::Reset();
        EXPECT_EQ(memory::Run(DialogueWriter).code, 0);
    }
};

TEST_F(SourceEncoding, Utf8CharactersBecomeTheirCodesOrTheirNearestPlainForms) {
    const struct {
        const char* group;
        std::string source;
        std::string expected;  // code page 437
        uint64_t standIns;
    } cases[] = {
        {"umlauts and accented letters", "äöüÄÖÜß éèêëàâçñÑ åÅæÆ ÿíóú", Cp437("äöüÄÖÜß éèêëàâçñÑ åÅæÆ ÿíóú"), 0},
        {"box drawing and blocks", "┌─┬─┐│├┼┤└┴┘═║╔╦╗╠╬╣╚╩╝╒╕╓╖░▒▓█▀▄▌▐■",
         Cp437("┌─┬─┐│├┼┤└┴┘═║╔╦╗╠╬╣╚╩╝╒╕╓╖░▒▓█▀▄▌▐■"), 0},
        {"Greek letters standing alone, and mathematical signs", "α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²",
         Cp437("α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²"), 0},
        {"signs the code page holds", "¢£¥₧ƒªº¿⌐¬½¼¡«»", Cp437("¢£¥₧ƒªº¿⌐¬½¼¡«»"), 0},
        {"the same letter in another script's dress", "β μ • Ω ∈ ∑", Cp437("ß µ ∙ Ω ε Σ"), 0},
        {"typographic quotes and dashes", "„Zitat“ “quote” ‘a’ ‚b‘ x–y z—w −1", "\"Zitat\" \"quote\" 'a' 'b' x-y z-w -1", 0},
        {"ellipsis, euro, every kind of space", "Warte… 5 €, a\u00a0b\u2009c\u202fd\u3000e",
         "Warte... 5 EUR, a b c d e", 0},
        {"letters with accents the code page lacks", "őčłșŐČŁȘ ãõý ĳ œ Þ ạ", "oclsOCLS aoy ij oe Th a", 0},
        {"decomposed letters", "u\u0308ber a\u0308 e\u0301 n\u0303 A\u030a c\u0327", Cp437("über ä é ñ Å ç"), 0},
        {"combining marks with no composed form", "x\u0308 q\u0301 a\u0308\u0308 \u0301z", Cp437("x q ä z"), 0},
        {"invisible characters", "a\u200bb\ufeffc\u00add\u200de\u2060f", "abcdef", 0},
        {"heavy, rounded and dashed box lines", "╭━┳━╮┃┆╰─┸╌╯", Cp437("┌─┬─┐││└─┴─┘"), 0},
        {"emoji and CJK", "ok 😀 👍\ufe0f 中文 Привет", "ok \xa8 \xa8 \xa8\xa8 Privet", 4},
        {"bytes that are no UTF-8", "a\xff" "b\xc3(c\xf0\x9f\x98 d\xe2\x82", "a\xa8" "b\xa8(c\xa8 d\xa8", 4},
        {"a mark of UTF-8 at the start is dropped", "\xef\xbb\xbfStart", "Start", 0},
        {"Ctrl-Z is an ordinary control code in UTF-8", "\u00e4\x1a" "b\r\nnext", Cp437("ä b\r\nnext"), 0},
        {"codes 14 to 31 blanked, tab and form feed kept", "\u00e4\x1b\x0e\x1f" "b\tc\x0c" "d",
         Cp437("ä   b") + "\tc\x0c" "d", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        EXPECT_EQ(Convert(c.source, TextEncoding::Utf8), c.expected + "\r\n");
        EXPECT_EQ(outcome.reading.encoding, TextEncoding::Utf8);
        EXPECT_EQ(outcome.reading.standIns, c.standIns);
    }
}

TEST_F(SourceEncoding, Windows1252CharactersBecomeTheirCodesOrPlainForms) {
    // Read as detected: German words written on Windows.
    EXPECT_EQ(Convert("Gr\xfc\xdf" "e aus K\xf6ln \x96 5 \x80\r\n\x84Zitat\x93 \x85 \xa0\xe9t\xe9 \xa9 \x99\r\n"),
              Cp437("Grüße aus Köln - 5 EUR\r\n\"Zitat\" ...  été (C) TM\r\n"));
    EXPECT_EQ(outcome.reading.encoding, TextEncoding::Windows1252);
    EXPECT_EQ(outcome.reading.standIns, 0u);
    // Told: the bytes Windows-1252 leaves undefined are stand-ins, and Ctrl-Z
    // ends the text as in a DOS text.
    EXPECT_EQ(Convert("\xe4\x81\x8d\x8f\x90\x9d" "x\x1a" "rest\x81\r\n", TextEncoding::Windows1252),
              Cp437("ä") + "\xa8\xa8\xa8\xa8\xa8" "x\r\n");
    EXPECT_EQ(outcome.reading.standIns, 5u) << "nothing behind the end of the text counts";
}

TEST_F(SourceEncoding, ColumnCutCountsCharactersOfTheResult) {
    std::string umlauts;
    for (int i = 0; i < 100; ++i) umlauts += "\u00e4";
    EXPECT_EQ(Convert(umlauts + "\r\nnext\r\n", TextEncoding::Detect, 0), std::string(80, '\x84') + "\r\nnext\r\n");
    EXPECT_EQ(Convert(umlauts, TextEncoding::Detect, 5), std::string(5, ' ') + std::string(75, '\x84') + "\r\n");
    // Characters that become several codes count as several columns, and a
    // form that would cross the 80th column is left out whole.
    std::string euros;
    for (int i = 0; i < 30; ++i) euros += "\u20ac";
    std::string eur;
    for (int i = 0; i < 26; ++i) eur += "EUR";
    EXPECT_EQ(Convert(euros), eur + "\r\n");
    EXPECT_EQ(Convert(std::string(79, 'a') + "\u20ac\r\n" + std::string(77, 'b') + "\u20ac"),
              std::string(79, 'a') + "\r\n" + std::string(77, 'b') + "EUR\r\n");
    EXPECT_EQ(Convert(std::string(76, 'a') + "\u0429" + "\u2153"), std::string(76, 'a') + "Shch\r\n");
    // The mark of such a form is Ctrl-Z and their number, which no source
    // can forge: Ctrl-Z is a blank in UTF-8 and ends the text in a code page.
    EXPECT_EQ(Convert("a\x1a\x03" "bcd\u00e4"), "a \x03" "bcd\x84\r\n");
    EXPECT_EQ(Convert("a\xe4\x1a\x03" "bcd", TextEncoding::Windows1252), "a\x84\r\n");
    EXPECT_EQ(Convert("\u20ac" "5\r\n\u2026"), "EUR5\r\n...\r\n");
}

TEST_F(SourceEncoding, ContinuedLinesTakeAFormWholeIntoTheNextRow) {
    request.wrap = true;
    EXPECT_EQ(Convert("\u20ac" "5\r\n\u2026"), "EUR5\r\n...\r\n");
    EXPECT_EQ(Convert("a\xe4\x1a\x03" "bcd", TextEncoding::Windows1252), "a\x84\r\n");
    EXPECT_EQ(Convert(std::string(79, 'a') + "\u20ac\r\n"), std::string(79, 'a') + "\r\nEUR\r\n");
    // A row with a blank breaks behind it, and the word goes on with the form.
    EXPECT_EQ(Convert(std::string(70, 'a') + " bbbbbbb\u2026x\r\n"),
              std::string(70, 'a') + "\r\nbbbbbbb...x\r\n");
    // Whole means with the blank that a fraction's form begins with.
    EXPECT_EQ(Convert(std::string(77, 'a') + "1\u215b\r\n"), std::string(77, 'a') + "1\r\n 1/8\r\n");
}

TEST_F(SourceEncoding, ContinuedLinesAreTranscodedToo) {
    request.wrap = true;
    std::string line;
    for (int i = 0; i < 30; ++i) line += "K\u00f6ln ";
    EXPECT_EQ(Convert(line + "\r\n\u20ac\r\n"),
              Cp437("Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln\r\n"
                    "Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln Köln \r\nEUR\r\n"));
    EXPECT_EQ(outcome.reading.encoding, TextEncoding::Utf8);
}

TEST_F(SourceEncoding, Utf16WithSurrogatePairsInBothByteOrders) {
    // 😀 is the pair D83D DE00; a high surrogate without its low one, and a
    // low one alone, are stand-ins.
    const std::u16string text = u"A\U0001F600B\r\n\u00e4\u2500\xD83Dx\xDE00\nline\rend";
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        EXPECT_EQ(Convert(Utf16(text, bigEndian)), Cp437("A¿B\r\nä─¿x¿\r\nline\r\nend\r\n"));
        EXPECT_EQ(outcome.reading.encoding, bigEndian ? TextEncoding::Utf16Be : TextEncoding::Utf16Le);
        EXPECT_EQ(outcome.reading.standIns, 3u);
    }
    // Without a mark, UTF-16 is read when told; half a unit at the end is a stand-in.
    EXPECT_EQ(Convert(Utf16(u"Gr\u00fc\u00dfe", false, false) + "!", TextEncoding::Utf16Le), Cp437("Grüße¿\r\n"));
}

TEST_F(SourceEncoding, ToldEncodingIsReadWithoutDetection) {
    EXPECT_EQ(Convert("K\u00f6ln", TextEncoding::Cp437), "K\xc3\xb6ln\r\n");
    EXPECT_EQ(outcome.reading.encoding, TextEncoding::Cp437);
    EXPECT_EQ(Convert("K\x94ln", TextEncoding::Utf8), "K\xa8ln\r\n");
    EXPECT_EQ(outcome.reading.standIns, 1u);
}

TEST_F(SourceEncoding, InvalidByteAfterTheFirstMebibyteIsAStandInAndNoLineIsLost) {
    std::string source = "K\u00f6ln\r\n";
    while (source.size() < (1u << 20) + 1000) source += "Zeile\r\n";
    source += "kaputt \xff hier\r\nletzte\r\n";
    std::string text = Convert(source);
    EXPECT_EQ(outcome.reading.encoding, TextEncoding::Utf8);
    EXPECT_EQ(outcome.reading.standIns, 1u);
    EXPECT_EQ(text.substr(0, 6), "K\x94ln\r\n");
    const std::string end = "kaputt \xa8 hier\r\nletzte\r\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    EXPECT_EQ(text.size(), source.size() - 1);  // ö is one code, the bad byte one stand-in
}

// The same document in UTF-8 (and UTF-16) and in code page 437 gives the same
// file: characters cut by the borders of the 1 MiB read stretches, and by
// the pieces a stretch is transcoded in, come out whole, and a combining mark
// still finds its letter behind a border.
TEST_F(SourceEncoding, CharactersAcrossReadStretchesComeOutWhole) {
    struct Token {
        std::u16string utf16;
        std::string utf8, cp437;
    };
    const Token tokens[] = {
        {u"Wort", "Wort", "Wort"},       {u" ", " ", " "},
        {u"\u00e4", "\u00e4", "\x84"},   {u"\u00bd", "\u00bd", "\xab"},
        {u"\u2500", "\u2500", "\xc4"},   {u"\U0001F600", "\U0001F600", "\xa8"},
        {u"u\u0308", "u\u0308", "\x81"}, {u"\r\n", "\r\n", "\r\n"},
        {u"\n", "\n", "\n"},             {u"\t", "\t", "\t"},
    };
    std::mt19937 random(437);
    std::string utf8, cp437;
    std::u16string utf16;
    uint64_t emoji = 0;
    auto add = [&](const Token& t) {
        utf8 += t.utf8;
        utf16 += t.utf16;
        cp437 += t.cp437;
        emoji += t.cp437 == "\xa8";
    };
    // One more "ä" right across the first border of the UTF-8 source, a
    // letter and its mark across the second.
    auto fillUpTo = [&](size_t size) {
        while (utf8.size() < size) add(tokens[random() % 10]);
    };
    fillUpTo((1u << 20) - 200);
    while (utf8.size() < (1u << 20) - 1) add(tokens[1]);
    add(tokens[2]);
    fillUpTo((2u << 20) - 200);
    while (utf8.size() < (2u << 20) - 1) add(tokens[1]);
    add(tokens[6]);
    fillUpTo(3500000);
    ASSERT_EQ(utf8.substr((1u << 20) - 1, 2), "\u00e4");
    ASSERT_EQ(utf8.substr((2u << 20) - 1, 3), "u\u0308");

    std::string expected = Convert(cp437, TextEncoding::Cp437, 3);
    EXPECT_TRUE(SameText(Convert(utf8, TextEncoding::Detect, 3), expected));
    EXPECT_EQ(outcome.reading.encoding, TextEncoding::Utf8);
    EXPECT_EQ(outcome.reading.standIns, emoji);
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "UTF-16 BE" : "UTF-16 LE");
        EXPECT_TRUE(SameText(Convert(Utf16(utf16, bigEndian), TextEncoding::Detect, 3), expected));
        EXPECT_EQ(outcome.reading.standIns, emoji);
    }
}

TEST_F(SourceEncoding, EachCodePageIsReadAsTold) {
    const struct {
        TextEncoding encoding;
        std::string source, expected;
    } cases[] = {
        {TextEncoding::Iso8859_15, "5 \xa4 pro St\xfc" "ck, \xbd" "uvre", "5 EUR pro St\x81" "ck, oeuvre"},
        {TextEncoding::Iso8859_2, "Za\xbf\xf3\xb3\xe6 g\xea\xb6l\xb1", "Zaz\xa2lc gesla"},
        {TextEncoding::Windows1250, "P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd", "Pr\xa1lis zlutoucky"},
        {TextEncoding::Windows1251, "\xcc\xee\xf1\xea\xe2\xe0, \xff\xe1\xeb\xee\xea\xee", "Moskva, yabloko"},
        {TextEncoding::Koi8R, "\xed\xcf\xd3\xcb\xd7\xc1, \xd1\xc2\xcc\xcf\xcb\xcf", "Moskva, yabloko"},
        {TextEncoding::Iso8859_7, "\xc1\xe8\xde\xed\xe1, \xe1 + \xe2", "Athina, \xe0 + \xe1"},
        {TextEncoding::Cp850, "n\xc6o est\xa0", "nao est\xa0"},
        {TextEncoding::Cp852, "Za\xbe\xa2\x88\x86", "Zaz\xa2lc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.encoding);
        EXPECT_EQ(Convert(c.source + "\x1a" "behind", c.encoding), c.expected + "\r\n");
        EXPECT_EQ(outcome.reading.encoding, c.encoding);
        EXPECT_EQ(outcome.reading.standIns, 0u);
    }
}

TEST_F(SourceEncoding, ProgressLineNamesTheEncodingAndTheStandInCount) {
    const struct {
        const char* name;
        std::string source;
        std::string line;
    } cases[] = {
        {"code page 437", "Gr\x81\xe1" "e\r\n", "Lese Codepage 437 ohne Umwandlung ..."},
        {"Windows-1252", "Gr\xfc\xdf" "e\r\n", "Lese Windows-1252 und wandle in Codepage 437 um ... 0 Zeichen als ¿"},
        {"UTF-8", "K\u00f6ln \U0001F600\U0001F600\r\n", "Lese UTF-8 und wandle in Codepage 437 um ... 2 Zeichen als ¿"},
        {"UTF-16 LE", Utf16(u"x", false), "Lese UTF-16 LE und wandle in Codepage 437 um ... 0 Zeichen als ¿"},
        {"UTF-16 BE", Utf16(u"x", true), "Lese UTF-16 BE und wandle in Codepage 437 um ... 0 Zeichen als ¿"},
        {"KOI8-R", "\xed\xcf\xd3\xcb\xd7\xc1 \xd3\xd4\xcf\xcc\xc9\xc3\xc1\r\n",
         "Lese KOI8-R und wandle in Codepage 437 um ... 0 Zeichen als ¿"},
        {"code page 852", "Za\xbe\xa2\x88\x86 g\xa9\x98l\xa5 ja\xab\xe4\r\n",
         "Lese Codepage 852 und wandle in Codepage 437 um ... 0 Zeichen als ¿"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowConversion(c.source);
        EXPECT_EQ(TrimmedRow(10), "     Wandle TABs um und addiere den linken Rand ...");
        EXPECT_EQ(TrimmedRow(11), "     " + c.line);
        EXPECT_EQ(TrimmedRow(12), "");
        EXPECT_EQ(TrimmedRow(13), "     Bearbeite Zeile  : 1");
    }
}

TEST_F(SourceEncoding, StandInCountFindsItsLineWhenTheTextAreaScrolled) {
    // Starting on the text area's last row, every progress line scrolls it.
    request.startRow = 13;
    ShowConversion("\U0001F600\r\n");
    EXPECT_EQ(shownReading.standIns, 1u);
    EXPECT_EQ(TrimmedRow(18), "     Lese UTF-8 und wandle in Codepage 437 um ... 1 Zeichen als ¿");
    EXPECT_EQ(TrimmedRow(19), "");
    EXPECT_EQ(TrimmedRow(20), "     Bearbeite Zeile  : 1");
}

}  // namespace
