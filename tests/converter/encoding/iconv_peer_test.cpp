// The forms beside glibc's `iconv -t CP437//TRANSLIT`, under LC_ALL=C.UTF-8
// (the locale's transliteration tables) and LC_ALL=C (its own, with Cyrillic
// and Greek), over every code point from U+00A0 to U+FFFF: wherever either
// writes something other than "?", Brevikon writes no stand-in. And the
// forms chosen beyond the peer, where it has none or a worse one, stay.
#include <iconv.h>
#include <locale.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converter/encoding/cp437_forms.h"

namespace {

// What iconv writes for each code point in the locale, "?" where it has no form.
std::vector<std::string> PeerForms(const char* locale) {
    EXPECT_NE(setlocale(LC_ALL, locale), nullptr) << locale;
    iconv_t peer = iconv_open("CP437//TRANSLIT", "UTF-32LE");
    EXPECT_NE(peer, (iconv_t)-1);
    std::vector<std::string> forms(0x10000);
    for (uint32_t cp = 0xA0; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        char in[4], out[64];
        memcpy(in, &cp, 4);
        char *from = in, *to = out;
        size_t inLeft = 4, outLeft = sizeof out;
        iconv(peer, nullptr, nullptr, nullptr, nullptr);
        forms[cp] = iconv(peer, &from, &inLeft, &to, &outLeft) == (size_t)-1 ? "?" : std::string(out, to);
    }
    iconv_close(peer);
    setlocale(LC_ALL, "C");
    return forms;
}

// The form of a character standing alone.
std::string Ours(uint32_t cp) {
    uint32_t form = Cp437Form(cp);
    if (form & FormGreekGlyph) return std::string(1, (char)(form >> FormGlyphShift));
    return std::string((const char*)FormCodesOf(form), FormLength(form));
}

TEST(IconvPeer, WhereEitherLocaleHasAFormWeWriteNoStandIn) {
    std::vector<std::string> unicodeLocale = PeerForms("C.UTF-8"), cLocale = PeerForms("C");
    unsigned theyHave = 0, weAlone = 0;
    std::string missing;
    for (uint32_t cp = 0xA0; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        bool peerHasOne = unicodeLocale[cp] != "?" || cLocale[cp] != "?";
        bool standIn = Cp437Form(cp) & FormStandIn;
        theyHave += peerHasOne;
        weAlone += !peerHasOne && !standIn;
        if (peerHasOne && standIn) {
            char name[16];
            snprintf(name, sizeof name, " U+%04X", cp);
            missing += name;
        }
    }
    EXPECT_EQ(missing, "") << "iconv has a form, Brevikon writes the stand-in";
    // The figures for the record: with Unicode 15 and glibc 2.36, iconv has a
    // form for 2,398 of these code points and Brevikon for 1,258 more.
    EXPECT_GT(theyHave, 1000u);
    EXPECT_GT(weAlone, 1000u);
    std::printf("iconv has a form for %u code points; Brevikon alone for %u more\n", theyHave, weAlone);
}

TEST(IconvPeer, FormsThePeerLacksStayAsTheyWere) {
    // Every code point for which Brevikon had a form before its table was
    // generated and iconv has none under either locale (211 of them): heavy,
    // rounded and dashed box lines, blocks, arrows and triangles, signs, the
    // spaces, and the invisible characters that vanish (empty forms).
    const struct {
        uint32_t first, last;
        std::string form;
    } kept[] = {
        {0x00A8, 0x00A8, "\x22"}, {0x00AF, 0x00AF, "\x2d"}, {0x1680, 0x1680, "\x20"}, {0x1ACF, 0x1AFF, ""},
        {0x2007, 0x2007, "\x20"}, {0x200C, 0x200F, ""}, {0x2017, 0x2017, "\x5f"}, {0x2028, 0x2029, "\x20"},
        {0x202A, 0x202E, ""}, {0x2032, 0x2032, "\x27"}, {0x2033, 0x2033, "\x22"}, {0x2064, 0x206F, ""},
        {0x20F1, 0x20FF, ""}, {0x2191, 0x2191, "\x5e"}, {0x2193, 0x2193, "\x76"}, {0x2208, 0x2208, "\xee"},
        {0x2211, 0x2211, "\xe4"}, {0x2302, 0x2302, "\x7f"}, {0x2501, 0x2501, "\xc4"}, {0x2503, 0x2503, "\xb3"},
        {0x2504, 0x2505, "\xc4"}, {0x2506, 0x2507, "\xb3"}, {0x2508, 0x2509, "\xc4"}, {0x250A, 0x250B, "\xb3"},
        {0x250D, 0x250F, "\xda"}, {0x2511, 0x2513, "\xbf"}, {0x2515, 0x2517, "\xc0"}, {0x2519, 0x251B, "\xd9"},
        {0x251D, 0x2523, "\xc3"}, {0x2525, 0x252B, "\xb4"}, {0x252D, 0x2533, "\xc2"}, {0x2535, 0x253B, "\xc1"},
        {0x253D, 0x254B, "\xc5"}, {0x254C, 0x254D, "\xc4"}, {0x254E, 0x254F, "\xb3"}, {0x256D, 0x256D, "\xda"},
        {0x256E, 0x256E, "\xbf"}, {0x256F, 0x256F, "\xd9"}, {0x2570, 0x2570, "\xc0"}, {0x2573, 0x2573, "\x58"},
        {0x2574, 0x2574, "\xc4"}, {0x2575, 0x2575, "\xb3"}, {0x2576, 0x2576, "\xc4"}, {0x2577, 0x2577, "\xb3"},
        {0x2578, 0x2578, "\xc4"}, {0x2579, 0x2579, "\xb3"}, {0x257A, 0x257A, "\xc4"}, {0x257B, 0x257B, "\xb3"},
        {0x257C, 0x257C, "\xc4"}, {0x257D, 0x257D, "\xb3"}, {0x257E, 0x257E, "\xc4"}, {0x257F, 0x257F, "\xb3"},
        {0x2581, 0x2581, "\x5f"}, {0x2582, 0x2583, "\xdc"}, {0x2585, 0x2585, "\xdc"}, {0x2586, 0x2587, "\xdb"},
        {0x2589, 0x258A, "\xdb"}, {0x258B, 0x258B, "\xdd"}, {0x258D, 0x258F, "\xdd"}, {0x2594, 0x2594, "\xdf"},
        {0x2595, 0x2595, "\xde"}, {0x25AA, 0x25AA, "\xfe"}, {0x25B2, 0x25B2, "\x5e"}, {0x25B6, 0x25B6, "\x3e"},
        {0x25BA, 0x25BA, "\x3e"}, {0x25BC, 0x25BC, "\x76"}, {0x25C0, 0x25C0, "\x3c"}, {0x25C4, 0x25C4, "\x3c"},
        {0x25CB, 0x25CB, "\x6f"}, {0x25CF, 0x25CF, "\xf9"}, {0xFE2E, 0xFE2F, ""}, {0xFF1F, 0xFF1F, "\x3f"},
    };
    unsigned count = 0;
    for (const auto& k : kept)
        for (uint32_t cp = k.first; cp <= k.last; ++cp, ++count) {
            SCOPED_TRACE(testing::Message() << "U+" << std::hex << cp);
            EXPECT_EQ(Ours(cp), k.form);
        }
    EXPECT_EQ(count, 211u);
}

TEST(IconvPeer, OurOwnChoicesBeyondThePeerStay) {
    const struct {
        uint32_t cp;
        std::string ours;
    } choices[] = {
        {0x2501, "\xc4"},  // ━ as ─
        {0x250F, "\xda"},  // ┏ as ┌
        {0x256D, "\xda"},  // ╭ as ┌
        {0x2504, "\xc4"},  // ┄ as ─
        {0x2583, "\xdc"},  // ▃ as ▄
        {0x1E9E, "\xe1"},  // ẞ as ß
        {0x03BC, "\xe6"},  // μ alone as µ
        {0x03B2, "\xe1"},  // β alone as ß
        {0x2022, "\xf9"},  // • as ∙
        {0x25CF, "\xf9"},  // ● as ∙
        {0x20A4, "\x9c"},  // ₤ as £
        {0x2211, "\xe4"},  // ∑ as Σ
        {0x2208, "\xee"},  // ∈ as ε
        {0x2665, "\x03"},  // ♥, the Viewer's picture of code 3
        {0x2190, "\x08"},  // ←, the Viewer's picture of code 8
        {0x00A7, "Par."},  // §
        {0x0429, "Shch"},  // Щ
        {0x0416, "Zh"},    // Ж
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << c.cp);
        EXPECT_EQ(Ours(c.cp), c.ours);
    }
}

}  // namespace
