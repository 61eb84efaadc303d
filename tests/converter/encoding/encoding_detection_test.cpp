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

// Letters with high bytes of every value among them, as no language writes.
std::string RandomHighBytes() {
    // Builds 100000 bytes of noise from a fixed seed, so a failure repeats with the same bytes.
    // The first byte can be traced by hand: seed 1991 steps to 2370576884, its upper half r is
    // 36172, r % 64 is 12, so a letter is due, and 565 % 58 = 43 makes it 'l'.
    std::string s;
    unsigned seed = 1991;
    while (s.size() < 100000) {
        // Unsigned arithmetic wraps modulo 2^32 by the rules of the language, and the generator
        // relies on it. A signed seed would overflow, which is undefined.
        seed = seed * 1103515245 + 12345;
        // The low bits of such a generator repeat after short periods, so the upper 16 are taken.
        unsigned r = seed >> 16;
        // The low six bits of r choose the kind and the bits above them the value, so the two
        // choices don't share bits. About one byte in 64 is high: r = 130 leaves 2 and gives 128 +
        // 2, the byte 0x82. The others run from 'A' to 'z', including the six signs between 'Z'
        // and 'a'.
        s += r % 64 == 2 ? (char)(128 + r / 64 % 128) : (char)('A' + r / 64 % 58);
    }
    return s;
}

// The same byte appears under different expectations, so the neighbours have to decide: 0xE1 is ß
// in "Gr\x81\xe1" "e" and á in "m\xe1s". Other rows fix a threshold: four valid UTF-8 sequences
// beside one broken byte still count as UTF-8, while a single valid one among five Windows-1252
// letters does not. A change to the detector's weights can turn one row while mending another, so
// the table is to be read as a whole.
TEST(EncodingDetection, JudgesTheFirstBytesAsTheRulesSay) {
    // Places bytes exactly at the border of what is judged. Two bytes of ö and DetectionPrefix - 3
    // letters put the first byte of ä at offset DetectionPrefix - 1 and its second just behind the
    // border. In the row after it, six bytes of "Köln " push 0xFF to offset DetectionPrefix + 6.
    const std::string prefixOfA(DetectionPrefix, 'a');
    const struct {
        const char* name;
        // A std::string, because the UTF-16 rows contain zero bytes; they are built with an
        // explicit length of 6, as a plain literal would end at the first zero. Literals are split
        // after an escape when a hex digit follows: "\xdf" "e" is two characters, "\xdfe" a single
        // escape too large for a char.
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
        {"code page 437 Spanish", "Est\xa0 aqu\xa1 el ni\xa4o, \xa8qu\x82 m\xa0s?", TextEncoding::Cp437},
        {"code page 437 French", "L'\x82t\x82 d\x82j\x85 pass\x82, o\x97 \x88tes-vous?", TextEncoding::Cp437},
        {"UTF-8 with one stray Latin-1 byte", "Gr\u00fc\u00dfe aus K\u00f6ln, die Stra\xdf" "e tr\u00e4gt \u00dcberh\u00e4nge",
         TextEncoding::Utf8},
        {"UTF-8 with as many valid sequences as four times the broken ones", "\u00e4\u00f6\u00fc\u00df\xe4", TextEncoding::Utf8},
        {"fewer valid UTF-8 sequences than four for each broken one",
         "Gr\xfc\xdf" "e aus K\xf6ln, sch\xf6ne \xc4pfel im Caf\xc3\xa9", TextEncoding::Windows1252},
        {"random high bytes between letters", RandomHighBytes(), TextEncoding::Cp437},
        {"Portuguese in code page 850", "A informa\x87\xc6o n\xc6o est\xa0 dispon\xa1vel, ent\xc6o m\xc6" "e e irm\xc6o esperam.", TextEncoding::Cp850},
        {"Polish in code page 852", "Za\xbe\xa2\x88\x86 g\xa9\x98l\xa5 ja\xab\xe4, powiedzia\x88 pan \x9dukasz.", TextEncoding::Cp852},
        {"Czech in code page 852", "P\xfd\xa1li\xe7 \xa7lu\x9cou\x9fk\xec k\x85\xe5 \xa3p\xd8l \xd4\xa0" "belsk\x82 \xa2" "dy.", TextEncoding::Cp852},
        {"Polish in ISO-8859-2", "Za\xbf\xf3\xb3\xe6 g\xea\xb6l\xb1 ja\xbc\xf1, powiedzia\xb3 pan \xa3ukasz.", TextEncoding::Iso8859_2},
        {"Czech in ISO-8859-2", "P\xf8\xedli\xb9 \xbelu\xbbou\xe8k\xfd k\xf9\xf2 \xfap\xecl \xef\xe1" "belsk\xe9 \xf3" "dy.", TextEncoding::Iso8859_2},
        {"Polish in Windows-1250", "Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1, powiedzia\xb3 pan \xa3ukasz.", TextEncoding::Windows1250},
        {"Czech in Windows-1250, no letter Windows-1252 lacks", "P\xf8" "e\xe8" "etl jsem knihu, kterou mi dal u\xe8itel p\xf8" "ed t\xfd" "dnem.", TextEncoding::Windows1250},
        {"Hungarian in Windows-1250", "\xc1rv\xedzt\xfbr\xf5 t\xfck\xf6rf\xfar\xf3g\xe9p, az \xf5si k\xf5 h\xfbv\xf6s.", TextEncoding::Windows1250},
        {"Croatian in Windows-1250", "Ovo je re\xe8" "enica o gradu \xd0" "akovu i \xe6" "evap\xe8i\xe6ima.", TextEncoding::Windows1250},
        {"Russian in Windows-1251", "\xcc\xee\xf1\xea\xe2\xe0 - \xf1\xf2\xee\xeb\xe8\xf6\xe0 \xd0\xee\xf1\xf1\xe8\xe8, \xea\xf0\xf3\xef\xed\xe5\xe9\xf8\xe8\xe9 \xe3\xee\xf0\xee\xe4 \xf1\xf2\xf0\xe0\xed\xfb.", TextEncoding::Windows1251},
        {"Russian in KOI8-R", "\xed\xcf\xd3\xcb\xd7\xc1 - \xd3\xd4\xcf\xcc\xc9\xc3\xc1 \xf2\xcf\xd3\xd3\xc9\xc9, \xcb\xd2\xd5\xd0\xce\xc5\xca\xdb\xc9\xca \xc7\xcf\xd2\xcf\xc4 \xd3\xd4\xd2\xc1\xce\xd9.", TextEncoding::Koi8R},
        {"Ukrainian in Windows-1251", "\xca\xe8\xbf\xe2 \xba \xf1\xf2\xee\xeb\xe8\xf6\xe5\xfe \xd3\xea\xf0\xe0\xbf\xed\xe8, \xbf\xbf \xed\xe0\xe9\xe1\xb3\xeb\xfc\xf8\xe8\xec \xec\xb3\xf1\xf2\xee\xec.", TextEncoding::Windows1251},
        {"Greek in ISO-8859-7", "\xc7 \xc1\xe8\xde\xed\xe1 \xe5\xdf\xed\xe1\xe9 \xe7 \xf0\xf1\xf9\xf4\xe5\xfd\xef\xf5\xf3\xe1 \xf4\xe7\xf2 \xc5\xeb\xeb\xdc\xe4\xe1\xf2.", TextEncoding::Iso8859_7},
        {"the euro sign of ISO-8859-15", "Preis: 5 \xa4 pro St\xfc" "ck", TextEncoding::Iso8859_15},
        {"Spanish más, ß in code page 437", "Es m\xe1s o menos as\xed", TextEncoding::Windows1252},
        {"a word-final á", "Todo est\xe1 bien.", TextEncoding::Windows1252},
        {"œ between letters", "Un c\x9cur d'or", TextEncoding::Windows1252},
        {"dashes between words", "Berlin \x96 Hamburg \x97 M\xfcnchen", TextEncoding::Windows1252},
        {"š between letters, read alike in Windows-1250", "Du\x9a" "an je doma", TextEncoding::Windows1250},
        {"a word-final à", "Voil\xe0.", TextEncoding::Windows1252},
        {"a word-initial Ç", "\xc7" "a va?", TextEncoding::Windows1252},
        {"a word-final ù", "O\xf9 est-il?", TextEncoding::Windows1252},
        {"a word-final ý", "Nov\xfd", TextEncoding::Windows1252},
        {"an apostrophe between letters", "You aren\x92t here", TextEncoding::Windows1252},
        {"an Italian apostrophe", "Per l\x92uso corretto", TextEncoding::Windows1252},
        {"only typographic quotes", "see the \x93manpage\x94 and \x91info\x92 \x96 all of them", TextEncoding::Windows1252},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole size is passed, even where it exceeds DetectionPrefix (by 5 and by 7 in the
        // two border rows), so keeping to the prefix is the detector's own task.
        EXPECT_EQ(DetectTextEncoding((const uint8_t*)c.bytes.data(), c.bytes.size()), c.expected);
    }
}

// Guards the sample's row in the table above: an empty text is also expected to be code page 437,
// so that row alone would not notice a sample that lost its content.
TEST(EncodingDetection, SampleHoldsTheHighBytesItIsJudgedBy) {
    // The sample's umlauts must be there for its detection to mean anything.
    std::string sample = ReadFile(BREVIKON_SAMPLE);
    // In code page 437 these bytes are ö and ä; in Windows-1252 the same two are typographic
    // quotes.
    EXPECT_NE(sample.find('\x94'), std::string::npos);
    EXPECT_NE(sample.find('\x84'), std::string::npos);
}

// Several names share one value: Latin1 and ISO-8859-1 are read as Windows-1252, which has the
// same characters from 0xA0 up and puts printable ones into most of 0x80 to 0x9F.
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
        // Declared inside the loop, so a result left over from the previous name can't satisfy the
        // check.
        TextEncoding e = TextEncoding::Cp437;
        EXPECT_TRUE(TextEncodingFromName(k.name, e));
        EXPECT_EQ(e, k.encoding);
    }
    // Near misses show that a name must match whole: "utf" and "latin" are beginnings of known
    // names, "utf-8x" runs past one, and "utf-16" leaves the byte order open.
    for (const char* unknown : {"", "utf", "utf-8x", "latin", "utf-16", "ebcdic"}) {
        SCOPED_TRACE(unknown);
        TextEncoding e = TextEncoding::Utf16Be;
        EXPECT_FALSE(TextEncodingFromName(unknown, e));
        // The caller's value must survive a failed lookup, so a default set beforehand still holds
        // after an unknown name.
        EXPECT_EQ(e, TextEncoding::Utf16Be) << "left as it was";
    }
}

}  // namespace
