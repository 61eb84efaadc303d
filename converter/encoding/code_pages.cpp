/*
 * Turns a single-byte code page into a table of 256 Unicode characters, filled at the first
 * request and kept for the rest of the run. Code page 437 and Windows-1252 come from built-in
 * data, the others from iconv. The outcome is stored beside each table, so a failed load is not
 * tried again, and callers get a pointer into static storage that they must not free.
 */
#include "converter/encoding/code_pages.h"

#include <iconv.h>
#include <string.h>

#include "platform/core/cp437.h"

namespace {

// Windows-1252's characters at 80 to 9F; it leaves five of them undefined.
constexpr uint32_t U = ReplacementCharacter;
constexpr uint16_t Windows1252High[32] = {
    0x20AC, U,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, U,      0x017D, U,      U,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, U,      0x017E, 0x0178,
};

// The names glibc's iconv knows the code pages by.
const char* IconvName(TextEncoding encoding) {
    // A name here is also what makes IsSingleByteEncoding accept a code page beyond the two
    // built-in ones.
    switch (encoding) {
    case TextEncoding::Iso8859_15: return "ISO-8859-15";
    case TextEncoding::Iso8859_2: return "ISO-8859-2";
    case TextEncoding::Windows1250: return "CP1250";
    case TextEncoding::Windows1251: return "CP1251";
    case TextEncoding::Koi8R: return "KOI8-R";
    case TextEncoding::Iso8859_7: return "ISO-8859-7";
    case TextEncoding::Cp850: return "CP850";
    case TextEncoding::Cp852: return "CP852";
    default: return nullptr;
    }
}

// Encodings index the arrays directly, so every single-byte encoding must be numbered no higher
// than Cp852.
constexpr unsigned TableCount = (unsigned)TextEncoding::Cp852 + 1;
uint32_t tables[TableCount][256];
enum class Loaded : uint8_t { No, Yes, Unavailable } loaded[TableCount];

bool LoadFromIconv(const char* name, uint32_t* table) {
    // Naming the byte order keeps iconv from putting a byte order mark before the character, which
    // would take up the four bytes of out.
    iconv_t decoder = iconv_open("UTF-32LE", name);
    if (decoder == (iconv_t)-1) return false;
    for (unsigned b = 0; b < 256; ++b) {
        char in = (char)b;
        uint32_t out = ReplacementCharacter;
        char* from = &in;
        char* to = (char*)&out;
        size_t inLeft = 1, outLeft = sizeof out;
        // Resets the decoder, so that a byte which failed leaves no state behind for the next one.
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
        // Anything but one whole four-byte character counts as undefined, even if iconv reports no
        // error.
        if (iconv(decoder, &from, &inLeft, &to, &outLeft) == (size_t)-1 || outLeft != 0) out = ReplacementCharacter;
        table[b] = out;
    }
    iconv_close(decoder);
    return true;
}

}  // namespace

bool IsSingleByteEncoding(TextEncoding encoding) {
    return encoding == TextEncoding::Cp437 || encoding == TextEncoding::Windows1252 || IconvName(encoding);
}

const uint32_t* CodePageCharacters(TextEncoding encoding) {
    if (!IsSingleByteEncoding(encoding)) return nullptr;
    unsigned index = (unsigned)encoding;
    uint32_t* table = tables[index];
    if (loaded[index] == Loaded::No) {
        bool ok = true;
        if (encoding == TextEncoding::Cp437) {
            // Bytes below 80 stand for themselves rather than for their glyphs, so 0A stays a line
            // feed.
            for (unsigned b = 0; b < 256; ++b) table[b] = b < 0x80 ? b : Cp437Glyph[b];
        } else if (encoding == TextEncoding::Windows1252) {
            // Only 80 to 9F need the table: 80 gives entry 0, U+20AC, while E4 is already U+00E4.
            for (unsigned b = 0; b < 256; ++b) table[b] = b >= 0x80 && b < 0xA0 ? Windows1252High[b - 0x80] : b;
        } else {
            ok = LoadFromIconv(IconvName(encoding), table);
        }
        loaded[index] = ok ? Loaded::Yes : Loaded::Unavailable;
    }
    return loaded[index] == Loaded::Yes ? table : nullptr;
}
