// Transcoding in pieces, as the reader hands a source over, gives what
// transcoding the whole at once gives: for damaged text as much as for good.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converter/encoding/text_decoding.h"

namespace {

struct Decoded {
    std::string codes;
    DecodeState state;
};

bool IsSingleByte(TextEncoding encoding) {
    return encoding != TextEncoding::Utf8 && encoding != TextEncoding::Utf16Le && encoding != TextEncoding::Utf16Be;
}

Decoded AtOnce(TextEncoding encoding, const std::string& bytes) {
    std::vector<uint8_t> out(MostCodesPerByte * bytes.size() + 16);
    Decoded d;
    size_t consumed = 0;
    size_t made = DecodeToCp437(encoding, (const uint8_t*)bytes.data(), bytes.size(), true, out.data(), consumed,
                                d.state);
    d.codes.assign((const char*)out.data(), made);
    // All is decoded, unless a Ctrl-Z of a code page ended the text before.
    if (IsSingleByte(encoding) && !d.codes.empty() && d.codes.back() == '\x1a')
        EXPECT_EQ(bytes[consumed - 1], '\x1a');
    else
        EXPECT_EQ(consumed, bytes.size());
    return d;
}

// Pieces of random sizes; what a piece holds back begins the next one, and
// a Ctrl-Z that ends a code page's text ends the reading, as it ends the
// writer's. Each piece lies in a buffer of its own exact size, so that a
// read past its end is a read past the allocation.
Decoded InPieces(TextEncoding encoding, const std::string& bytes, std::mt19937& random) {
    Decoded d;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t piece = std::min(bytes.size() - at, (size_t)(1 + random() % 40));
        bool last = at + piece == bytes.size();
        std::vector<uint8_t> in(bytes.begin() + (long)at, bytes.begin() + (long)(at + piece));
        std::vector<uint8_t> out(MostCodesPerByte * piece + 16);
        size_t consumed = 0;
        size_t made = DecodeToCp437(encoding, in.data(), piece, last, out.data(), consumed, d.state);
        d.codes.append((const char*)out.data(), made);
        bool ended = IsSingleByte(encoding) && made > 0 && out[made - 1] == 26;
        if (!ended) {
            EXPECT_LE(piece - consumed, 16u) << "held back more than the reader carries";
        }
        if (consumed == 0 && !last) {
            // Too short to decode anything yet: the reader reads on first.
            size_t more = std::min(bytes.size() - at, piece + 16);
            std::vector<uint8_t> longer(bytes.begin() + (long)at, bytes.begin() + (long)(at + more));
            std::vector<uint8_t> out2(MostCodesPerByte * more + 16);
            made = DecodeToCp437(encoding, longer.data(), more, at + more == bytes.size(), out2.data(), consumed,
                                 d.state);
            d.codes.append((const char*)out2.data(), made);
        }
        at += consumed;
        if (IsSingleByte(encoding) && !d.codes.empty() && d.codes.back() == '\x1a') break;
    }
    return d;
}

// Text made of the decoders' hard cases: letters with one or more combining
// marks behind them, characters of every length, broken and cut-off
// sequences, lone surrogates, Ctrl-Z and line ends, Greek letters alone and
// in words.
std::string RandomText(TextEncoding encoding, std::mt19937& random, size_t tokens) {
    static const std::vector<std::string> utf8 = {
        "u", "e", "N", " ", "\r\n", "\x1a", "\u0308", "\u0301", "\u0303", "\u0327", "\u0316", "\u00e4", "\u20ac",
        "\u2500", "\U0001F600", "\xff", "\x80", "\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xed\xa0\x80", "\xc0\xaf",
        "\u03b1", "\u03c0", "\u03bb", "\u0429"};
    static const std::vector<std::u16string> utf16 = {
        u"u", u"e", u"N", u" ", u"\r\n", u"\x1a", u"\u0308", u"\u0301", u"\u0303", u"\u0327", u"\u0316",
        u"\u00e4", u"\u20ac", u"\u2500", u"\U0001F600", u"\xD83D", u"\xDE00", u"\ufeff", u"\u03b1", u"\u03bb"};
    static const std::vector<std::string> windows = {"u", " ", "\r\n", "\x1a", "\xe4", "\x80", "\x85", "\x81",
                                                     "\xa0", "\xff", "\x93", "\xdf", "\xe1", "\xf0", "\xeb"};
    std::string s;
    for (size_t i = 0; i < tokens; ++i) {
        if (encoding == TextEncoding::Utf8) {
            s += utf8[random() % utf8.size()];
        } else if (IsSingleByte(encoding)) {
            s += windows[random() % windows.size()];
        } else {
            for (char16_t u : utf16[random() % utf16.size()]) {
                char hi = (char)(u >> 8), lo = (char)(u & 0xFF);
                s += encoding == TextEncoding::Utf16Be ? std::string{hi, lo} : std::string{lo, hi};
            }
        }
    }
    if (!IsSingleByte(encoding) && random() % 4 == 0) s.pop_back();  // cut off at the end
    return s;
}

TEST(TextDecoding, PiecesGiveWhatTheWholeGives) {
    std::mt19937 random(1252);
    for (TextEncoding encoding : {TextEncoding::Windows1252, TextEncoding::Utf8, TextEncoding::Utf16Le,
                                  TextEncoding::Utf16Be, TextEncoding::Iso8859_7, TextEncoding::Koi8R}) {
        SCOPED_TRACE((int)encoding);
        for (int round = 0; round < 2000; ++round) {
            std::string text = RandomText(encoding, random, 1 + random() % 100);
            Decoded whole = AtOnce(encoding, text);
            Decoded pieces = InPieces(encoding, text, random);
            ASSERT_EQ(pieces.codes, whole.codes) << ::testing::PrintToString(text);
            ASSERT_EQ(pieces.state.standIns, whole.state.standIns) << ::testing::PrintToString(text);
        }
    }
}

TEST(TextDecoding, NoCodeStandsForCtrlZInUnicodeText) {
    // In UTF-8 and UTF-16 Ctrl-Z is a blank, so that the line loop, which
    // ends a text at 26, reads on.
    std::string utf8 = "a\x1a" "b" + std::string(20, '\x1a');
    EXPECT_EQ(AtOnce(TextEncoding::Utf8, utf8).codes, "a b" + std::string(20, ' '));
    EXPECT_EQ(AtOnce(TextEncoding::Utf16Le, std::string("\x1a\0x\0", 4)).codes, " x");
    EXPECT_EQ(AtOnce(TextEncoding::Windows1252, "a\x1a").codes, "a\x1a");
}

}  // namespace
