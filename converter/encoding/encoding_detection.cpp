#include "converter/encoding/encoding_detection.h"

#include "converter/encoding/code_pages.h"
#include "converter/encoding/letter_kinds.h"
#include "converter/encoding/utf8_lead.h"
#include "platform/core/byte_vectors.h"

namespace {

// The length of the valid UTF-8 sequence at p (at most `left` bytes are
// there), 0 when it is not valid, or -1 when it is valid as far as the bytes
// go but cut off by their end.
int SequenceLength(const uint8_t* p, size_t left) {
    Utf8Lead lead = Utf8LeadOf(p[0]);
    if (!lead.more) return 0;
    for (unsigned i = 1; i <= lead.more; ++i) {
        if (i >= left) return -1;
        uint8_t low = i == 1 ? lead.low : 0x80, high = i == 1 ? lead.high : 0xBF;
        if (p[i] < low || p[i] > high) return 0;
    }
    return (int)lead.more + 1;
}

// A UTF-8 text may hold a stray byte of another encoding (a Latin-1 ß pasted
// into it): it is still read as UTF-8 while its valid sequences of more than
// one byte are at least this many times as many as its ill-formed ones.
constexpr unsigned long ValidPerInvalid = 4;

// Counts the valid multi-byte sequences and the maximal ill-formed
// subsequences, each of which a UTF-8 reading makes one stand-in.
bool ReadsAsUtf8(const uint8_t* bytes, size_t length) {
    unsigned long valid = 0, invalid = 0;
    size_t i = 0;
    while (i < length) {
        if (length - i >= 16 && TopBits(Load16(bytes + i)) == 0) {
            i += 16;
            continue;
        }
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        int n = SequenceLength(bytes + i, length - i);
        if (n < 0) break;
        if (n > 0) {
            ++valid;
            i += (size_t)n;
            continue;
        }
        // An ill-formed subsequence: the lead and the continuation bytes that
        // fit it, up to the first that does not.
        ++invalid;
        Utf8Lead lead = Utf8LeadOf(bytes[i++]);
        for (unsigned k = 0; k < lead.more && i < length; ++k, ++i) {
            uint8_t low = k ? 0x80 : lead.low, high = k ? 0xBF : lead.high;
            if (bytes[i] < low || bytes[i] > high) break;
        }
    }
    return valid > 0 && valid >= ValidPerInvalid * invalid;
}

// What a byte is in the text, read in one code page.
enum Kind : uint8_t {
    Blank,       // ASCII other than letters and digits, the no-break space: between words
    Digit,       // ASCII 0 to 9
    Sign,        // any other sign: ± ² ½ ™ ...
    RareSign,    // ¤, which no text writes
    BoxLine,     // a line, corner, block or shade of box drawing
    Quote,       // a typographic quote, ¿ or ¡: at the start or end of a word
    Apostrophe,  // ’, also between two letters
    Dash,        // – or —, between words
    Micro,       // µ, before the letter of a unit
    Degree,      // °, behind a number
    Undefined,   // a byte the code page leaves undefined, or a C1 control code
    LatinLower,
    LatinUpper,
    SharpS,      // ß: a small Latin letter that German writes only behind a vowel
    GreekLower,
    GreekUpper,
    CyrillicLower,
    CyrillicUpper,
};

constexpr bool IsLetter(Kind k) { return k >= LatinLower; }
constexpr bool IsUpper(Kind k) { return k == LatinUpper || k == GreekUpper || k == CyrillicUpper; }
constexpr unsigned ScriptOf(Kind k) { return k <= SharpS ? 0 : k <= GreekUpper ? 1 : 2; }
// A word begins or ends here: a blank or punctuation, a quote, the text's edge.
constexpr bool IsWordEdge(Kind k) { return k == Blank || k == Quote || k == Apostrophe; }

Kind KindOf(uint32_t cp) {
    if (cp < 0x80) {
        if ((uint8_t)((cp | 0x20) - 'a') < 26) return cp & 0x20 ? LatinLower : LatinUpper;
        return cp >= '0' && cp <= '9' ? Digit : Blank;
    }
    if (cp < 0xA0 || cp == ReplacementCharacter) return Undefined;
    switch (cp) {
    case 0x00A0: return Blank;
    case 0x00A4: return RareSign;
    case 0x00B0: return Degree;
    case 0x00B5: return Micro;
    case 0x00DF: return SharpS;
    case 0x2019: return Apostrophe;
    case 0x2013: case 0x2014: return Dash;
    case 0x00A1: case 0x00BF: case 0x00AB: case 0x00BB: case 0x2018: case 0x201A: case 0x201C: case 0x201D: case 0x201E: case 0x2039:
    case 0x203A: return Quote;
    }
    if (cp >= 0x2500 && cp <= 0x259F) return BoxLine;
    switch (LetterKindOf(cp)) {
    case LetterKind::LatinLower: return LatinLower;
    case LetterKind::LatinUpper: return LatinUpper;
    case LetterKind::GreekLower: return GreekLower;
    case LetterKind::GreekUpper: return GreekUpper;
    case LetterKind::CyrillicLower: return CyrillicLower;
    case LetterKind::CyrillicUpper: return CyrillicUpper;
    case LetterKind::None: break;
    }
    return Sign;
}

bool IsAsciiVowel(uint8_t c) {
    switch (c | 0x20) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y': return true;
    default: return false;
    }
}

// How well the high byte at i reads as part of a text in the code page
// whose kinds of bytes are `kinds` (prev and next: the kinds of the bytes
// around it, Blank at the text's edges):
// - a letter between two letters of its script counts 2, one at the start
//   or end of a word 1 ("Voilà.", "Ça va", "Où", "Nový"); a Latin letter
//   counts only beside an ASCII letter, since Latin words are mostly ASCII
//   while a Greek or Cyrillic word is all high bytes; ß counts only behind
//   a vowel (Straße, groß, but not "mßs" for más);
// - a letter beside a letter of another script counts -2, and so does a
//   capital right behind a small letter ("arenÆt" for aren’t, KOI8-R read
//   as Windows-1251);
// - a letter between two of its own kind counts nothing: a row of one
//   letter is no word;
// - a quote (or ¿, ¡) at the start or end of a word counts 2, as does ’ beside a
//   letter; µ before a letter (µm) and ° behind a digit (25°C) count 2; a
//   dash between blanks or between two letters 1;
// - a sign or box line between two letters counts -1, ¤ always -1.
int Score(const Kind* kinds, const uint8_t* bytes, size_t i, size_t length) {
    Kind self = kinds[bytes[i]];
    Kind prev = i > 0 ? kinds[bytes[i - 1]] : Blank;
    Kind next = i + 1 < length ? kinds[bytes[i + 1]] : Blank;
    bool letterBefore = IsLetter(prev), letterAfter = IsLetter(next);
    switch (self) {
    case Blank: case Digit: case Undefined: return 0;
    case Sign: case BoxLine: return letterBefore && letterAfter ? -1 : 0;
    case RareSign: return -1;
    case Quote: return letterBefore == letterAfter ? (letterBefore ? -1 : 0) : 2;
    case Apostrophe: return letterBefore || letterAfter ? 2 : 0;
    case Micro: return letterAfter ? 2 : 0;
    case Dash: return (prev == Blank && next == Blank) || (letterBefore && letterAfter) ? 1 : 0;
    case Degree: return prev == Digit ? 2 : 0;
    default: break;
    }
    // A run of one letter is a line or a pattern, no word ("ΝΝΝΝ" for ═══).
    if (i > 0 && i + 1 < length && bytes[i - 1] == bytes[i] && bytes[i + 1] == bytes[i]) return 0;
    unsigned script = ScriptOf(self);
    if ((letterBefore && ScriptOf(prev) != script) || (letterAfter && ScriptOf(next) != script)) return -2;
    int score = 0;
    if (script == 0) {
        bool asciiBefore = letterBefore && bytes[i - 1] < 0x80, asciiAfter = letterAfter && bytes[i + 1] < 0x80;
        if (letterBefore && letterAfter)
            score = asciiBefore || asciiAfter ? 2 : 0;
        else if (letterBefore)
            score = asciiBefore && IsWordEdge(next) ? 1 : 0;
        else if (letterAfter)
            score = asciiAfter && IsWordEdge(prev) ? 1 : 0;
        if (self == SharpS && !(letterBefore && (bytes[i - 1] >= 0x80 || IsAsciiVowel(bytes[i - 1])))) score = 0;
    } else if (letterBefore && letterAfter) {
        score = 2;
    } else if (letterBefore || letterAfter) {
        score = IsWordEdge(letterBefore ? next : prev) ? 1 : 0;
    }
    if (IsUpper(self) && letterBefore && !IsUpper(prev)) score -= 2;
    return score;
}

// Three or more of box drawing in a row are a line or frame of a DOS text:
// the third counts 3, each further one 1.
constexpr unsigned BoxRun = 3;

// The score of the whole text in one code page, and how often each high
// byte stood in a word as a Latin letter; false when a byte of the text is
// undefined there.
bool ScoreText(const Kind* kinds, const uint8_t* bytes, size_t length, long& total, uint32_t* latinLetters) {
    total = 0;
    unsigned boxRun = 0;
    for (size_t i = 0; i < length; ++i) {
        if (length - i >= 16 && TopBits(Load16(bytes + i)) == 0) {
            i += 15;
            boxRun = 0;
            continue;
        }
        if (bytes[i] < 0x80) {
            boxRun = 0;
            continue;
        }
        Kind k = kinds[bytes[i]];
        if (k == Undefined) return false;
        boxRun = k == BoxLine ? boxRun + 1 : 0;
        if (boxRun >= BoxRun) total += boxRun == BoxRun ? (long)BoxRun : 1;
        int score = Score(kinds, bytes, i, length);
        total += score;
        if (score > 0 && IsLetter(k) && ScriptOf(k) == 0) ++latinLetters[bytes[i]];
    }
    return true;
}

// The letters beyond ASCII of the languages written in each family of code
// pages. Where two code pages read a text as letters alike (Hungarian ő in
// Windows-1250 is õ in Windows-1252, Czech ř ě č ø ì è), the one in which a
// single language has all the letters found is the text's: a Western
// reading of Czech mixes Danish ø with Italian ì, a Central European reading
// of French has Czech č beside Slovak ŕ.
const char* const WesternAlphabets[] = {
    "äöüßÄÖÜé",                      // German
    "àâæçéèêëîïôœùûüÿÀÂÆÇÉÈÊËÎÏÔŒÙÛÜŸ",  // French
    "áéíñóúüÁÉÍÑÓÚÜ",                // Spanish
    "áâãàçéêíóôõúüÁÂÃÀÇÉÊÍÓÔÕÚÜ",      // Portuguese
    "àèéìíîòóùúÀÈÉÌÍÎÒÓÙÚ",            // Italian
    "àçèéíïòóúüÀÇÈÉÍÏÒÓÚÜ",            // Catalan
    "áéèëíïóöüÁÉÈËÍÏÓÖÜ",              // Dutch
    "æøåéÆØÅÉ",                      // Danish, Norwegian
    "åäöéÅÄÖÉ",                      // Swedish, Finnish
    "áðéíóúýþæöÁÐÉÍÓÚÝÞÆÖ",            // Icelandic
};
const char* const CentralAlphabets[] = {
    "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ",                  // Polish
    "áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ",          // Czech
    "áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ",      // Slovak
    "áéíóöőúüűÁÉÍÓÖŐÚÜŰ",                  // Hungarian
    "čćđšžČĆĐŠŽ",                        // Croatian, Bosnian, Serbian
    "čšžČŠŽ",                            // Slovenian
    "ăâîşţșțĂÂÎŞŢȘȚ",                      // Romanian
};

bool InAlphabet(const char* alphabet, uint32_t cp) {
    for (const uint8_t* p = (const uint8_t*)alphabet; *p;) {
        uint32_t letter = *p < 0xE0 ? (uint32_t)(*p & 0x1F) << 6 | (p[1] & 0x3F)
                                    : (uint32_t)(*p & 0x0F) << 12 | (uint32_t)(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        p += *p < 0xE0 ? 2 : 3;
        if (letter == cp) return true;
    }
    return false;
}

// The score weighed by the share of the Latin letters found that the best
// language of the code page's family has.
template <size_t N>
long Weighed(long score, const uint32_t* characters, const uint32_t* latinLetters,
             const char* const (&alphabets)[N]) {
    uint64_t found = 0, best = 0;
    for (unsigned b = 0x80; b < 256; ++b) found += latinLetters[b];
    if (found == 0 || score <= 0) return score;
    for (const char* alphabet : alphabets) {
        uint64_t inIt = 0;
        for (unsigned b = 0x80; b < 256; ++b)
            if (latinLetters[b] && InAlphabet(alphabet, characters[b])) inIt += latinLetters[b];
        if (inIt > best) best = inIt;
    }
    return (long)((uint64_t)score * best / found);
}

// The candidates, in the order that decides a tie.
constexpr TextEncoding Candidates[] = {
    TextEncoding::Cp437,       TextEncoding::Windows1252, TextEncoding::Iso8859_15, TextEncoding::Windows1250,
    TextEncoding::Iso8859_2,   TextEncoding::Windows1251, TextEncoding::Koi8R,      TextEncoding::Iso8859_7,
    TextEncoding::Cp850,       TextEncoding::Cp852,
};

bool IsCentralEuropean(TextEncoding e) {
    return e == TextEncoding::Windows1250 || e == TextEncoding::Iso8859_2 || e == TextEncoding::Cp852;
}
bool IsGreekOrCyrillic(TextEncoding e) {
    return e == TextEncoding::Windows1251 || e == TextEncoding::Koi8R || e == TextEncoding::Iso8859_7;
}

// A code page other than 437 wins only with at least one point for every
// few high bytes: Italian, whose è stands alone as a word and scores
// nothing, reaches half a point for each, bytes at random about a quarter.
constexpr long HighBytesPerPoint = 3;

size_t HighBytes(const uint8_t* bytes, size_t length) {
    size_t count = 0;
    for (size_t i = 0; i < length; ++i) count += bytes[i] >= 0x80;
    return count;
}

TextEncoding BestCodePage(const uint8_t* bytes, size_t length) {
    TextEncoding best = TextEncoding::Cp437;
    long bestScore = 0;
    long floor = (long)(HighBytes(bytes, length) / HighBytesPerPoint);
    for (TextEncoding candidate : Candidates) {
        const uint32_t* characters = CodePageCharacters(candidate);
        if (!characters) continue;
        Kind kinds[256];
        for (unsigned b = 0; b < 256; ++b) kinds[b] = KindOf(characters[b]);
        long score = 0;
        uint32_t latinLetters[256] = {};
        if (!ScoreText(kinds, bytes, length, score, latinLetters)) continue;
        if (IsCentralEuropean(candidate))
            score = Weighed(score, characters, latinLetters, CentralAlphabets);
        else if (!IsGreekOrCyrillic(candidate))
            score = Weighed(score, characters, latinLetters, WesternAlphabets);
        if (score > bestScore && (candidate == TextEncoding::Cp437 || score >= floor)) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace

TextEncoding DetectTextEncoding(const uint8_t* bytes, size_t length) {
    if (length > DetectionPrefix) length = DetectionPrefix;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return TextEncoding::Utf8;
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return TextEncoding::Utf16Le;
    if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return TextEncoding::Utf16Be;
    if (ReadsAsUtf8(bytes, length)) return TextEncoding::Utf8;
    return BestCodePage(bytes, length);
}
