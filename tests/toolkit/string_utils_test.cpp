// The formatting and string helpers: pure functions, called directly.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/string_utils.h"

namespace {

// Takes exactly len bytes and looks for no terminating zero, so a result with a wrong length or an
// embedded NUL fails the comparison.
std::string Str(StringRef s) { return std::string((const char*)s.ch, s.len); }

// The result points into s, so s must outlive it; the tests therefore pass named strings. A size
// above 255 would wrap in the 8-bit length.
StringRef Ref(const std::string& s) { return StringRef{(const uint8_t*)s.data(), (uint8_t)s.size()}; }

TEST(StringUtils, FormatGroupedTable) {
    // Results are filled with blanks to three places, and dots appear only in the positive values:
    // 1000 gives "1.000" but -4321 stays "-4321". 1002003 checks that an inner group keeps its
    // zeros.
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {5, "  5"},        {42, " 42"},          {999, "999"},
        {1000, "1.000"},   {0, "  0"},           {-5, " -5"},
        {-4321, "-4321"},  {-999999, "-999999"}, {1234567, "1.234.567"},
        {1002003, "1.002.003"}, {100000, "100.000"}, {2147483647, "2.147.483.647"},
        {INT32_MIN, "-2147483648"},
    };
    for (auto& c : cases) EXPECT_EQ(Str(FormatGrouped(c.value)), c.text) << c.value;
}

TEST(StringUtils, FormatGroupedShortMatchesTheLongForm) {
    const int16_t values[] = {0, 7, 999, 1000, 32767, -1, -32768, 10010};
    for (int16_t v : values) EXPECT_EQ(Str(FormatGroupedShort(v)), Str(FormatGrouped(v))) << v;
    // One literal result, because the loop above would also pass if both forms were wrong in the
    // same way.
    EXPECT_EQ(Str(FormatGroupedShort(32767)), "32.767");
}

TEST(StringUtils, FormatHexWidths) {
    // digits is the exact width: short values get leading zeros and higher digits are dropped, so
    // 0x12345 at width 4 gives "2345".
    const struct {
        uint32_t value;
        uint8_t digits;
        const char* text;
    } cases[] = {
        {255, 2, "FF"},         {255, 4, "00FF"},         {0x12345, 4, "2345"},
        {0, 0, ""},             {0xDEADBEEF, 8, "DEADBEEF"}, {0xABCDEF01, 10, "00ABCDEF01"},
        {0xF, 1, "F"},          {0x10, 1, "0"},
    };
    for (auto& c : cases) EXPECT_EQ(Str(FormatHex(c.value, c.digits)), c.text) << c.value << "/" << (int)c.digits;
    String wide = FormatHex(0xFFFFFFFF, 255);
    // 247 zeros and 8 digits make 255 characters, the most an 8-bit length can hold.
    EXPECT_EQ(Str(wide), std::string(247, '0') + "FFFFFFFF");
}

TEST(StringUtils, AddressesAndPointers) {
    EXPECT_EQ(Str(FormatAddress(0xB800, 0xA0)), "B800:00A0");
    EXPECT_EQ(Str(FormatAddress(0, 0)), "0000:0000");
    // A code address: the high and the low 16 bits of its offset.
    EXPECT_EQ(Str(FormatPointer(0x1234ABCD)), "1234:ABCD");
    EXPECT_EQ(Str(FormatPointer(0x51A7)), "0000:51A7");
}

TEST(StringUtils, PadLeftCases) {
    EXPECT_EQ(Str(PadLeft("abc"_cp, 5)), "  abc");
    // A text longer than the width is cut at its right end, so the first three characters stay.
    EXPECT_EQ(Str(PadLeft("abcdef"_cp, 3)), "abc");
    EXPECT_EQ(Str(PadLeft(""_cp, 0)), "");
    EXPECT_EQ(Str(PadLeft(""_cp, 4)), "    ");
    EXPECT_EQ(Str(PadLeft("abc"_cp, 3)), "abc");
    EXPECT_EQ(Str(PadLeft("x"_cp, 255)), std::string(254, ' ') + "x");
}

// Every byte, as the margin answer and the colour option read them: the
// characters that differ from a digit only in bit 5 ('@', '`', 'G', 'g', the
// control codes) must stay non-digits.
TEST(StringUtils, HexDigitValueOverAllCodes) {
    const std::string lower = "0123456789abcdef", upper = "0123456789ABCDEF";
    for (int c = 0; c < 256; ++c) {
        size_t at = c ? lower.find((char)c) : std::string::npos;
        // In both strings the index of a digit is its value, so 'b' and 'B' both give 11; a byte
        // found in neither must give 16.
        if (at == std::string::npos && c) at = upper.find((char)c);
        EXPECT_EQ(HexDigitValue((uint8_t)c), at == std::string::npos ? 16u : at) << c;
    }
}

TEST(StringUtils, UpCaseCharOverAllCodes) {
    for (int c = 0; c < 256; ++c) {
        int expected = c;
        if (c >= 'a' && c <= 'z') expected = c - 32;
        if (c == 132) expected = 142;  // ä Ä
        if (c == 129) expected = 154;  // ü Ü
        if (c == 148) expected = 153;  // ö Ö
        EXPECT_EQ(UpCaseChar((uint8_t)c), expected) << c;
    }
}

TEST(StringUtils, UpperCaseLeavesUmlautsAndRemoveSpacesKeepsOrder) {
    // 84h, 81h and 94h are the codes 132, 129 and 148 that UpCaseChar converts in the test above;
    // UpperCase must leave them alone.
    std::string mixed = "abz AZ {}" + std::string("\x84\x81\x94\xE1");
    EXPECT_EQ(Str(UpperCase(Ref(mixed))), "ABZ AZ {}" + std::string("\x84\x81\x94\xE1"));
    EXPECT_EQ(Str(RemoveSpaces(" a b  c "_cp)), "abc");
    EXPECT_EQ(Str(RemoveSpaces("   "_cp)), "");
    std::string tabs = "a\tb";
    EXPECT_EQ(Str(RemoveSpaces(Ref(tabs))), "a\tb");
}

TEST(StringUtils, SetBitSetsOneBit) {
    uint16_t w = 0x0100;
    SetBit(w, 0);
    SetBit(w, 15);
    // Bit 8 is already set in 0x0100 and must stay set: 8000h + 0100h + 1 = 8101h.
    SetBit(w, 8);
    EXPECT_EQ(w, 0x8101);
    SetBit(w, 16);
    SetBit(w, 40);
    EXPECT_EQ(w, 0x8101);
}

}  // namespace
