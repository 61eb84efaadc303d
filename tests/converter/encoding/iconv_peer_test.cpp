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
