// Detection of a source's encoding from its first bytes, and the names of the
// encodings as users write them.
#include <gtest/gtest.h>

#include "converter/encoding/encoding_detection.h"
#include "converter/encoding/text_encoding.h"
#include "tests/converter/converter_test_support.h"

using namespace converter_test;

namespace {

// "Grüße aus Köln, schöne Äpfel" and other words as Windows-1252 writes them.
const std::string GermanWindows = "Gr\xfc\xdf" "e aus K\xf6ln, sch\xf6ne \xc4pfel und \xdc" "bergr\xf6\xdf" "en";
// A frame of code page 437 lines with a title, a menu inside and a rule that
// touches a word.
const std::string DosFrame =
    "\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb\r\n"
    "\xba Hauptmenue \xba\r\n"
    "\xcc\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xb9\r\n"
    "\xba \xda\xc4\xc4\xc4\xc4\xc4\xc4\xbf    \xba\r\n"
    "\xba \xb3" "Datei\xb3    \xba\r\n"
    "\xba \xc3\xc4\xc4\xc4\xc4\xc4\xc4\xb4    \xba\r\n"
    "\xba \xb3" "Ende \xb3    \xba\r\n"
    "\xba \xc0\xc4\xc4\xc4\xc4\xc4\xc4\xd9    \xba\r\n"
    "\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbc\r\n"
    "\xc4\xc4\xc4Titel\xc4\xc4\xc4\r\n";

TEST(EncodingDetection, JudgesTheFirstBytesAsTheRulesSay) {
    const std::string prefixOfA(DetectionPrefix, 'a');
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding expected;
    } cases[] = {
        {"empty", "", TextEncoding::Cp437},
        {"pure ASCII", "Hello, world.\r\nSecond line\tand a tab\r\n", TextEncoding::Cp437},
        {"UTF-8 mark before ASCII", "\xef\xbb\xbfplain", TextEncoding::Utf8},
        {"UTF-16 LE mark", std::string("\xff\xfeH\0i\0", 6), TextEncoding::Utf16Le},
        {"UTF-16 BE mark", std::string("\xfe\xff\0H\0i", 6), TextEncoding::Utf16Be},
        {"valid UTF-8 with umlauts", "Gr\u00fc\u00dfe aus K\u00f6ln", TextEncoding::Utf8},
        {"valid UTF-8, box drawing only", "\u250c\u2500\u2510", TextEncoding::Utf8},
        {"valid UTF-8, a four-byte sequence only", "smile \U0001F600", TextEncoding::Utf8},
        {"a UTF-8 sequence cut off by the end of the first MiB",
         "\u00f6" + prefixOfA.substr(3) + "\u00e4" + "rest", TextEncoding::Utf8},
        {"UTF-8 with an invalid byte after the first MiB", "K\u00f6ln " + prefixOfA + "\xff", TextEncoding::Utf8},
        {"an overlong form is no UTF-8", "\xc0\xaf" "abc", TextEncoding::Cp437},
        {"an encoded surrogate is no UTF-8", "\xed\xa0\x80" "abc", TextEncoding::Cp437},
        {"Windows-1252 German", GermanWindows, TextEncoding::Windows1252},
        {"Windows-1252 French", "L'\xe9t\xe9 d\xe9j\xe0 pass\xe9, le gar\xe7on o\xf9 il \xe9tait", TextEncoding::Windows1252},
        {"Windows-1252 Spanish", "ma\xf1" "ana est\xe1 aqu\xed, \xbfqu\xe9 m\xe1s?", TextEncoding::Windows1252},
        {"two Windows-1252 words in English text", "Meet me at the Caf\xe9 for a d\xe9j\xe0 vu.",
         TextEncoding::Windows1252},
        {"code page 437 signs beside letters", "Heat to 180\xf8" "C for 5 \xe6s; 90\xf8" "F is 32\xf8" "C, 10\xe6m wide",
         TextEncoding::Cp437},
        {"code page 437 German with its ue", "Gr\x81\xe1" "e aus K\x94ln, sch\x94ne \x8e" "pfel", TextEncoding::Cp437},
        {"code page 437 German without ue", "sch\x94ne \x8e" "pfel, gro\xe1" "e H\x84" "user", TextEncoding::Cp437},
        {"code page 437 box drawing", DosFrame, TextEncoding::Cp437},
        {"code page 437 box drawing around Windows-looking words", DosFrame + "\xc4\xc4\xc4" "Caf\xe9\xc4\xc4\xc4",
         TextEncoding::Cp437},
        {"the bundled sample", ReadFile(BREVIKON_SAMPLE), TextEncoding::Cp437},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectTextEncoding((const uint8_t*)c.bytes.data(), c.bytes.size()), c.expected);
    }
}

TEST(EncodingDetection, SampleHoldsTheHighBytesItIsJudgedBy) {
    // The sample's umlauts must be there for its detection to mean anything.
    std::string sample = ReadFile(BREVIKON_SAMPLE);
    EXPECT_NE(sample.find('\x94'), std::string::npos);
    EXPECT_NE(sample.find('\x84'), std::string::npos);
}

TEST(EncodingNames, AreReadWithoutRegardToCase) {
    const struct {
        const char* name;
        TextEncoding encoding;
    } known[] = {
        {"auto", TextEncoding::Detect},          {"AUTO", TextEncoding::Detect},
        {"cp437", TextEncoding::Cp437},          {"IBM437", TextEncoding::Cp437},
        {"dos", TextEncoding::Cp437},            {"windows-1252", TextEncoding::Windows1252},
        {"CP1252", TextEncoding::Windows1252},   {"Latin1", TextEncoding::Windows1252},
        {"ISO-8859-1", TextEncoding::Windows1252}, {"UTF-8", TextEncoding::Utf8},
        {"utf8", TextEncoding::Utf8},            {"UTF-16LE", TextEncoding::Utf16Le},
        {"utf16be", TextEncoding::Utf16Be},
    };
    for (const auto& k : known) {
        SCOPED_TRACE(k.name);
        TextEncoding e = TextEncoding::Cp437;
        EXPECT_TRUE(TextEncodingFromName(k.name, e));
        EXPECT_EQ(e, k.encoding);
    }
    for (const char* unknown : {"", "utf", "utf-8x", "latin", "utf-16", "ebcdic"}) {
        SCOPED_TRACE(unknown);
        TextEncoding e = TextEncoding::Utf16Be;
        EXPECT_FALSE(TextEncodingFromName(unknown, e));
        EXPECT_EQ(e, TextEncoding::Utf16Be) << "left as it was";
    }
}

}  // namespace
