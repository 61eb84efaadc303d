// CountedString: a length byte followed by up to N characters of code page 437,
// the one string form of the system, in memory and in files.
//
// StringRef is a borrowed view of the characters of any CountedString (or of a
// text literal); read-only operations take it so that strings of every capacity
// can be passed without copying. Text literals are written in UTF-8 in the
// source and turned into code-page-437 bytes at compile time: "Länge"_cp.
#pragma once
#include <stdint.h>
#include "platform/core/cp437.h"

struct StringRef {
    const uint8_t* ch;
    uint8_t len;
};

template <unsigned N>
struct CountedString {
    static_assert(N >= 1 && N <= 255, "capacity is 1 to 255");
    uint8_t len;
    uint8_t ch[N];

    static constexpr unsigned Capacity = N;
    operator StringRef() const { return StringRef{ch, len}; }
    // Replace the contents, cut to the capacity.
    void Assign(StringRef s) {
        unsigned n = s.len < N ? s.len : N;
        for (unsigned i = 0; i < n; ++i) ch[i] = s.ch[i];
        len = (uint8_t)n;
    }
    // Append, cut at the capacity.
    void Append(StringRef s) {
        unsigned n = len;
        for (unsigned i = 0; i < s.len && n < N; ++i) ch[n++] = s.ch[i];
        len = (uint8_t)n;
    }
    void Append(uint8_t c) {
        if (len < N) ch[len++] = c;
    }
};

using String = CountedString<255>;

static_assert(sizeof(CountedString<79>) == 80, "record layout");
static_assert(sizeof(CountedString<8>) == 9, "record layout");

namespace cp437_literal {

// Not constexpr: reaching it during constant evaluation is a compile error.
void CharacterMissingFromCodePage437();

template <unsigned N>
struct Utf8Source {
    char s[N];
    constexpr Utf8Source(const char (&text)[N]) {
        for (unsigned i = 0; i < N; ++i) s[i] = text[i];
    }
};

// The number of characters of the UTF-8 text (its bytes other than
// continuation bytes), so that a literal keeps no more bytes than it has
// characters.
template <unsigned N>
constexpr unsigned CharacterCount(const Utf8Source<N>& src) {
    unsigned n = 0;
    for (unsigned i = 0; i + 1 < N; ++i) n += ((uint8_t)src.s[i] & 0xC0) != 0x80;
    return n;
}

// Decodes the UTF-8 text of L characters and gives the code-page-437 bytes;
// a character that the code page lacks stops the compilation.
template <unsigned L, unsigned N>
constexpr CountedString<(L ? L : 1)> Convert(const Utf8Source<N>& src) {
    CountedString<(L ? L : 1)> out{};
    unsigned i = 0, n = 0;
    while (i + 1 < N) {
        uint32_t c = (uint8_t)src.s[i];
        unsigned extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra) c &= (0x3F >> extra);
        ++i;
        for (unsigned k = 0; k < extra; ++k) c = (c << 6) | ((uint8_t)src.s[i++] & 0x3F);
        int code = Cp437FromUnicode(c);
        if (code < 0) CharacterMissingFromCodePage437();
        out.ch[n++] = (uint8_t)code;
    }
    out.len = (uint8_t)n;
    return out;
}

template <Utf8Source S>
inline constexpr auto Converted = Convert<CharacterCount(S)>(S);

}  // namespace cp437_literal

template <cp437_literal::Utf8Source S>
constexpr StringRef operator""_cp() {
    return StringRef{cp437_literal::Converted<S>.ch, cp437_literal::Converted<S>.len};
}
