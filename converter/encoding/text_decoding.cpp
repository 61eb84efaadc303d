#include "converter/encoding/text_decoding.h"

#include <string.h>

#include "converter/encoding/code_pages.h"
#include "converter/encoding/cp437_forms.h"
#include "converter/encoding/form_marks.h"
#include "converter/encoding/utf8_lead.h"
#include "platform/core/byte_vectors.h"
#include "platform/core/control_bytes.h"

namespace {

constexpr uint32_t StandInForm = StandInCode | 1u << FormLengthShift | FormStandIn;

// Writes the codes of an ordinary form at o (a whole FormMostCodes of them:
// the room behind a piece allows that), behind the mark and their number
// when there are several (see converter/encoding/form_marks.h), and gives
// the place behind them.
inline uint8_t* PutCodes(uint8_t* o, uint32_t form, uint64_t& standIns) {
    unsigned length = FormLength(form);
    standIns += (form & FormStandIn) != 0;
    o[0] = (uint8_t)form;  // the offset of a single code is the code
    if (length > 1) {
        o[0] = FormMark;
        o[1] = (uint8_t)length;
        memcpy(o + 2, FormCodesOf(form), FormMostCodes);
        return o + 2 + length;
    }
    return o + length;
}

// Writes any form. A combining mark right behind an ASCII letter
// (`afterAscii`: the character before it in the source was ASCII, and so is
// o[-1]) turns the letter into the composed one, when the code page has
// that; any other mark is dropped. A mark composes with nothing further
// back, so that a piece whose last character is a mark need hold back only
// the ASCII letter before it. A Greek letter that the code page has (α, π,
// Σ ...) is that letter when it stands alone, neither right behind a Greek
// letter (`afterGreek`) nor before one (`next` gives the form of the
// character behind it, or 0), and its Latin form inside a Greek word.
template <class Next>
inline uint8_t* Put(uint8_t* o, uint32_t form, uint64_t& standIns, bool afterAscii, bool afterGreek, Next next) {
    if (!(form & (FormCombining | FormGreekGlyph))) return PutCodes(o, form, standIns);
    if (form & FormCombining) {
        if (afterAscii)
            if (uint8_t composed = Cp437Composed(o[-1], form)) o[-1] = composed;
        return o;
    }
    if (afterGreek || (next() & FormGreek)) return PutCodes(o, form, standIns);
    *o = (uint8_t)(form >> FormGlyphShift);
    return o + 1;
}

// A form of one code that is no stand-in, mark or Greek letter: the bits
// that tell, and what they are then.
constexpr uint32_t PlainFormBits =
    FormLengthMask << FormLengthShift | FormStandIn | FormCombining | FormGreek | FormGreekGlyph;
constexpr uint32_t OnePlainCode = 1u << FormLengthShift;

// Where the last Greek letter decoded ended, in the source: a character that
// begins there stands right behind it. A mark behind a Greek letter carries
// the place on.
struct GreekTrail {
    const uint8_t* end;
    explicit GreekTrail(const uint8_t* start, bool afterGreek) : end(afterGreek ? start : nullptr) {}
    bool Behind(const uint8_t* start) const { return start == end; }
    void Passed(uint32_t form, const uint8_t* start, const uint8_t* behind) {
        if ((form & FormGreek) || ((form & FormCombining) && start == end)) end = behind;
    }
};

// Sixteen bytes at p are all ASCII other than Ctrl-Z: a bit for each that is not.
inline unsigned NotPlainAscii(const uint8_t* p) {
    Bytes16 v = Load16(p);
    return TopBits(v) | ByteMask(v == CtrlZ);
}

// The forms of the 256 bytes of a single-byte code page, made once for the
// code page last asked for.
const uint32_t* ByteForms(TextEncoding encoding) {
    static uint32_t forms[256];
    static TextEncoding madeFor = TextEncoding::Detect;
    if (madeFor != encoding) {
        const uint32_t* characters = CodePageCharacters(encoding);
        for (unsigned b = 0; b < 256; ++b)
            forms[b] = characters ? Cp437Form(characters[b]) : b < 0x80 ? Cp437Form(b) : StandInForm;
        madeFor = encoding;
    }
    return forms;
}

// Ctrl-Z ends the text, as in DOS text: the decoding stops behind it, so
// that nothing after it is counted as a stand-in. Bytes up to `end` are
// decoded; the one at `end`, when there is one before dataEnd, is only
// looked at.
size_t DecodeSingleByte(const uint32_t* forms, const uint8_t* bytes, const uint8_t* end, const uint8_t* dataEnd,
                        uint8_t* out, size_t& consumed, DecodeState& state) {
    const uint8_t* p = bytes;
    uint8_t* o = out;
    uint64_t standIns = state.standIns;
    GreekTrail greek(bytes, state.afterGreek);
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
        if (c < 0x80) {
            *o++ = c;
            if (c == CtrlZ) break;
            continue;
        }
        uint32_t form = forms[c];
        o = Put(o, form, standIns, false, greek.Behind(p - 1), [&] { return p < dataEnd ? forms[*p] : 0; });
        greek.Passed(form, p - 1, p);
    }
    consumed = (size_t)(p - bytes);
    state.standIns = standIns;
    state.afterGreek = greek.Behind(p);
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

// A piece that is not the last holds back its last character, and the one
// before it too when the last is cut off, since a Greek letter must see the
// whole character behind it; and when the first held back is (or, cut off,
// may be) a composing mark, the ASCII letter right before it. The composing
// marks all lie in U+0300 to U+033F, lead byte CC.
size_t Utf8HoldBack(const uint8_t* bytes, size_t length) {
    size_t start = LastUtf8Start(bytes, length);
    if (start < length && Utf8LeadOf(bytes[start]).more >= length - start) start = LastUtf8Start(bytes, start);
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
    if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && continues(p[1])) {
        uint32_t cp = (uint32_t)(c & 0x1F) << 6 | (p[1] & 0x3F);
        p += 2;
        return ShortForms[cp];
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

// The form of the character at p, for a look ahead; 0 at the end or for ASCII.
inline uint32_t PeekUtf8Form(const uint8_t* p, const uint8_t* end) {
    return p < end && *p >= 0x80 ? NextUtf8Form(p, end) : 0;
}

size_t DecodeUtf8(const uint8_t* bytes, const uint8_t* end, const uint8_t* dataEnd, uint8_t* out,
                  DecodeState& state) {
    const uint8_t* p = bytes;
    uint8_t* o = out;
    uint64_t standIns = state.standIns;
    GreekTrail greek(bytes, state.afterGreek);
    bool afterAscii = false;
    while (p < end) {
        uint8_t c = *p;
        if (c >= 0x80) {
            // The common case first: two bytes, one code (ä, é, ß).
            if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
                uint32_t form = ShortForms[(uint32_t)(c & 0x1F) << 6 | (p[1] & 0x3F)];
                if ((form & PlainFormBits) == OnePlainCode) {
                    *o++ = (uint8_t)form;
                    p += 2;
                    afterAscii = false;
                    continue;
                }
            }
            const uint8_t* start = p;
            uint32_t form = NextUtf8Form(p, end);
            o = Put(o, form, standIns, afterAscii, greek.Behind(start), [&] { return PeekUtf8Form(p, dataEnd); });
            greek.Passed(form, start, p);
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
    state.standIns = standIns;
    state.afterGreek = greek.Behind(p);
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

// As for UTF-8: the last character (with half a unit behind it, if there
// is one), the one before when the last is a high surrogate without its low
// one, and the ASCII letter before a composing mark.
template <bool BigEndian>
size_t Utf16HoldBack(const uint8_t* bytes, size_t length) {
    size_t start = LastUtf16Start<BigEndian>(bytes, length & ~(size_t)1);
    if (start + 2 == length && IsHighSurrogate(Unit<BigEndian>(bytes + start)))
        start = LastUtf16Start<BigEndian>(bytes, start);
    if (start >= 2 && start + 1 < length) {
        unsigned u = Unit<BigEndian>(bytes + start);
        if (u >= 0x0300 && u <= 0x033F && Unit<BigEndian>(bytes + start - 2) < 0x80) start -= 2;
    }
    return start;
}

// The form of the character of more than one unit's worth at p (u its first
// unit, at least 0x80), with p moved behind it.
template <bool BigEndian>
inline uint32_t NextUtf16Form(unsigned u, const uint8_t*& p, const uint8_t* end) {
    if (IsHighSurrogate(u)) {
        if (p < end && IsLowSurrogate(Unit<BigEndian>(p))) {
            uint32_t form = Cp437Form(0x10000 + ((u - 0xD800) << 10) + (Unit<BigEndian>(p) - 0xDC00));
            p += 2;
            return form;
        }
        return StandInForm;
    }
    return IsLowSurrogate(u) ? StandInForm : Cp437Form(u);
}

template <bool BigEndian>
size_t DecodeUtf16(const uint8_t* bytes, size_t length, const uint8_t* dataEnd, uint8_t* out, DecodeState& state) {
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + (length & ~(size_t)1);
    const uint8_t* peekEnd = bytes + ((size_t)(dataEnd - bytes) & ~(size_t)1);
    uint8_t* o = out;
    uint64_t standIns = state.standIns;
    GreekTrail greek(bytes, state.afterGreek);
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
        const uint8_t* start = p;
        unsigned u = Unit<BigEndian>(p);
        p += 2;
        if (u < 0x80) {
            *o++ = u == CtrlZ ? ' ' : (uint8_t)u;
            afterAscii = true;
            continue;
        }
        uint32_t form = NextUtf16Form<BigEndian>(u, p, end);
        o = Put(o, form, standIns, afterAscii, greek.Behind(start), [&] {
            if (p >= peekEnd) return 0u;
            const uint8_t* q = p;
            unsigned next = Unit<BigEndian>(q);
            q += 2;
            return next < 0x80 ? 0u : NextUtf16Form<BigEndian>(next, q, peekEnd);
        });
        greek.Passed(form, start, p);
        afterAscii = false;
    }
    if (length & 1) o = PutCodes(o, StandInForm, standIns);  // half a unit at the end of the text
    state.standIns = standIns;
    state.afterGreek = greek.Behind(p);
    return (size_t)(o - out);
}

size_t Decode(TextEncoding encoding, const uint8_t* bytes, size_t length, bool last, uint8_t* out, size_t& consumed,
              DecodeState& state) {
    const uint8_t* dataEnd = bytes + length;
    switch (encoding) {
    case TextEncoding::Utf8:
        consumed = last ? length : Utf8HoldBack(bytes, length);
        return DecodeUtf8(bytes, bytes + consumed, dataEnd, out, state);
    case TextEncoding::Utf16Le:
        consumed = last ? length : Utf16HoldBack<false>(bytes, length);
        return DecodeUtf16<false>(bytes, consumed, dataEnd, out, state);
    case TextEncoding::Utf16Be:
        consumed = last ? length : Utf16HoldBack<true>(bytes, length);
        return DecodeUtf16<true>(bytes, consumed, dataEnd, out, state);
    case TextEncoding::Cp437:
    case TextEncoding::Detect:
        consumed = length;
        memcpy(out, bytes, length);
        return length;
    default:
        // The last byte waits for the next piece, which a Greek letter before
        // it may have to see.
        return DecodeSingleByte(ByteForms(encoding), bytes, last || length == 0 ? dataEnd : dataEnd - 1, dataEnd,
                                out, consumed, state);
    }
}

}  // namespace

size_t DecodeToCp437(TextEncoding encoding, const uint8_t* bytes, size_t length, bool last, uint8_t* out,
                     size_t& consumed, DecodeState& state) {
    // Kept here, where nothing written through `out` can change it.
    DecodeState local = state;
    size_t made = Decode(encoding, bytes, length, last, out, consumed, local);
    state = local;
    return made;
}
