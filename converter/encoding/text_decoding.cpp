#include "converter/encoding/text_decoding.h"

#include <string.h>

#include "converter/encoding/cp437_forms.h"
#include "converter/encoding/utf8_lead.h"
#include "platform/core/byte_vectors.h"
#include "platform/core/control_bytes.h"

namespace {

// Windows-1252's characters at 80 to 9F; the five it leaves undefined stay
// C1 control codes, which code page 437 lacks.
constexpr uint16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes the form's codes at o (all four bytes of it: the room behind a
// piece allows that) and gives the place behind them. A combining mark right
// behind an ASCII letter (`afterAscii`: the character before it in the
// source was ASCII, and so is o[-1]) turns the letter into the composed one,
// when the code page has that; any other mark is dropped. A mark composes
// with nothing further back, so that a piece whose last character is a mark
// need hold back only the ASCII letter before it.
inline uint8_t* Put(uint8_t* o, uint32_t form, uint64_t& standIns, bool afterAscii = false) {
    if (form & FormCombining) {
        if (afterAscii)
            if (uint8_t composed = Cp437Composed(o[-1], form)) o[-1] = composed;
        return o;
    }
    memcpy(o, &form, sizeof form);
    standIns += (form & FormStandIn) != 0;
    return o + FormLength(form);
}

constexpr uint32_t StandInForm = StandInCode | 1u << FormLengthShift | FormStandIn;

// Sixteen bytes at p are all ASCII other than Ctrl-Z: a bit for each that is not.
inline unsigned NotPlainAscii(const uint8_t* p) {
    Bytes16 v = Load16(p);
    return TopBits(v) | ByteMask(v == CtrlZ);
}

// Ctrl-Z ends the text, as in DOS text: the decoding stops behind it, so
// that nothing after it is counted as a stand-in.
size_t DecodeWindows1252(const uint8_t* bytes, size_t length, uint8_t* out, size_t& consumed, uint64_t& standIns) {
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + length;
    uint8_t* o = out;
    while (p < end) {
        if (end - p >= 16) {
            Store16(o, Load16(p));
            unsigned other = NotPlainAscii(p);
            if (!other) {
                p += 16;
                o += 16;
                continue;
            }
            unsigned ascii = (unsigned)__builtin_ctz(other);
            p += ascii;
            o += ascii;
        }
        uint8_t c = *p++;
        if (c == CtrlZ) {
            *o++ = c;
            break;
        }
        if (c < 0x80)
            *o++ = c;
        else
            o = Put(o, Cp437Form(c < 0xA0 ? Windows1252High[c - 0x80] : c), standIns);
    }
    consumed = (size_t)(p - bytes);
    return (size_t)(o - out);
}

// Where the last character of the bytes begins: its lead byte lies at most
// three continuation bytes before the end. Continuation bytes with no lead
// close enough belong to no character that could still be completed.
size_t LastUtf8Start(const uint8_t* bytes, size_t length) {
    if (length == 0) return 0;
    size_t i = length - 1;
    for (unsigned back = 0; back < 3 && i > 0 && (bytes[i] & 0xC0) == 0x80; ++back) --i;
    return (bytes[i] & 0xC0) == 0x80 ? length : i;
}

// A piece that is not the last holds back its last character, and when that
// is (or, cut off, may be) a composing mark, the ASCII letter right before
// it. The composing marks all lie in U+0300 to U+033F, lead byte CC.
size_t Utf8HoldBack(const uint8_t* bytes, size_t length) {
    size_t start = LastUtf8Start(bytes, length);
    if (start > 0 && start < length && bytes[start] == 0xCC && bytes[start - 1] < 0x80) --start;
    return start;
}

// A character of more than one byte at p (p[0] at least 0x80), or a broken
// sequence: its form, with p moved behind it. The lead byte gives the number
// of continuation bytes and the range of the first of them, which rules out
// overlong forms, surrogates and code points beyond U+10FFFF; a broken
// sequence ends before the first byte that does not fit.
inline uint32_t NextUtf8Form(const uint8_t*& p, const uint8_t* end) {
    auto continues = [](uint8_t b) { return (b & 0xC0) == 0x80; };
    uint8_t c = p[0];
    // Two bytes: the Latin letters, Greek and the combining marks; from
    // U+0400 on (Cyrillic, Hebrew, Arabic ...) nothing the code page has.
    if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && continues(p[1])) {
        uint32_t cp = (uint32_t)(c & 0x1F) << 6 | (p[1] & 0x3F);
        p += 2;
        return cp < LatinFormsEnd ? LatinForms[cp - LatinFormsFirst] : StandInForm;
    }
    // Three bytes without the overlong forms (E0 80..9F) and surrogates (ED A0..BF).
    if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && continues(p[1]) && continues(p[2]) &&
        !(c == 0xE0 && p[1] < 0xA0) && !(c == 0xED && p[1] > 0x9F)) {
        uint32_t cp = (uint32_t)(c & 0x0F) << 12 | (uint32_t)(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        p += 3;
        return Cp437Form(cp);
    }
    ++p;
    Utf8Lead lead = Utf8LeadOf(c);
    if (!lead.more) return StandInForm;
    uint32_t cp = lead.bits;
    for (unsigned k = 0; k < lead.more; ++k) {
        uint8_t low = k ? 0x80 : lead.low, high = k ? 0xBF : lead.high;
        if (p == end || *p < low || *p > high) return StandInForm;
        cp = cp << 6 | (*p++ & 0x3F);
    }
    return Cp437Form(cp);
}

size_t DecodeUtf8(const uint8_t* bytes, size_t length, uint8_t* out, uint64_t& standIns) {
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + length;
    uint8_t* o = out;
    bool afterAscii = false;
    while (p < end) {
        uint8_t c = *p;
        if (c >= 0x80) {
            o = Put(o, NextUtf8Form(p, end), standIns, afterAscii);
            afterAscii = false;
            continue;
        }
        afterAscii = true;
        // A run of ASCII, sixteen characters at a time.
        if (end - p >= 16) {
            Store16(o, Load16(p));
            unsigned other = NotPlainAscii(p);
            unsigned ascii = other ? (unsigned)__builtin_ctz(other) : 16u;
            p += ascii;
            o += ascii;
            if (ascii) continue;
        }
        *o++ = c == CtrlZ ? ' ' : c;
        ++p;
    }
    return (size_t)(o - out);
}

inline bool IsHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

template <bool BigEndian>
inline unsigned Unit(const uint8_t* p) {
    return BigEndian ? (unsigned)p[0] << 8 | p[1] : (unsigned)p[1] << 8 | p[0];
}

// Where the last character of the even-sized bytes begins: the last unit, or
// the surrogate pair that ends them.
template <bool BigEndian>
size_t LastUtf16Start(const uint8_t* bytes, size_t length) {
    if (length < 2) return 0;
    size_t i = length - 2;
    if (i >= 2 && IsLowSurrogate(Unit<BigEndian>(bytes + i)) && IsHighSurrogate(Unit<BigEndian>(bytes + i - 2))) i -= 2;
    return i;
}

// As for UTF-8: the last character, and the ASCII letter before a composing mark.
template <bool BigEndian>
size_t Utf16HoldBack(const uint8_t* bytes, size_t length) {
    size_t start = LastUtf16Start<BigEndian>(bytes, length & ~(size_t)1);
    if (start >= 2 && start + 1 < length) {
        unsigned u = Unit<BigEndian>(bytes + start);
        if (u >= 0x0300 && u <= 0x033F && Unit<BigEndian>(bytes + start - 2) < 0x80) start -= 2;
    }
    return start;
}

template <bool BigEndian>
size_t DecodeUtf16(const uint8_t* bytes, size_t length, uint8_t* out, uint64_t& standIns) {
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + (length & ~(size_t)1);
    uint8_t* o = out;
    bool afterAscii = false;
    while (p < end) {
        if (end - p >= 16) {
            // Eight units of ASCII other than Ctrl-Z become eight codes at once.
            Units8 v;
            memcpy(&v, p, 16);
            if (BigEndian) v = v << 8 | v >> 8;
            if (ByteMask((Bytes16)((v != CtrlZ) & ((v & 0xFF80) == 0))) == 0xFFFF) {
                typedef unsigned char Codes8 __attribute__((vector_size(8)));
                Codes8 codes = __builtin_convertvector(v, Codes8);
                memcpy(o, &codes, 8);
                p += 16;
                o += 8;
                afterAscii = true;
                continue;
            }
        }
        unsigned u = Unit<BigEndian>(p);
        p += 2;
        if (u < 0x80) {
            *o++ = u == CtrlZ ? ' ' : (uint8_t)u;
            afterAscii = true;
            continue;
        }
        uint32_t form = StandInForm;
        if (IsHighSurrogate(u)) {
            if (p < end && IsLowSurrogate(Unit<BigEndian>(p))) {
                form = Cp437Form(0x10000 + ((u - 0xD800) << 10) + (Unit<BigEndian>(p) - 0xDC00));
                p += 2;
            }
        } else if (!IsLowSurrogate(u)) {
            form = Cp437Form(u);
        }
        o = Put(o, form, standIns, afterAscii);
        afterAscii = false;
    }
    if (length & 1) o = Put(o, StandInForm, standIns);  // half a unit at the end of the text
    return (size_t)(o - out);
}

}  // namespace

size_t DecodeToCp437(TextEncoding encoding, const uint8_t* bytes, size_t length, bool last, uint8_t* out,
                     size_t& consumed, uint64_t& standIns) {
    // Counted here, where nothing written through `out` can change the count.
    uint64_t count = 0;
    size_t made = 0;
    switch (encoding) {
    case TextEncoding::Windows1252:
        made = DecodeWindows1252(bytes, length, out, consumed, count);
        break;
    case TextEncoding::Utf8:
        consumed = last ? length : Utf8HoldBack(bytes, length);
        made = DecodeUtf8(bytes, consumed, out, count);
        break;
    case TextEncoding::Utf16Le:
        consumed = last ? length : Utf16HoldBack<false>(bytes, length);
        made = DecodeUtf16<false>(bytes, consumed, out, count);
        break;
    case TextEncoding::Utf16Be:
        consumed = last ? length : Utf16HoldBack<true>(bytes, length);
        made = DecodeUtf16<true>(bytes, consumed, out, count);
        break;
    case TextEncoding::Cp437:
    case TextEncoding::Detect:
        consumed = length;
        memcpy(out, bytes, length);
        made = length;
        break;
    }
    standIns += count;
    return made;
}
