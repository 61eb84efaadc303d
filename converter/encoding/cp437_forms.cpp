#include "converter/encoding/cp437_forms.h"

#include "platform/core/cp437.h"

namespace {

constexpr uint32_t Code(uint8_t c) { return c | 1u << FormLengthShift; }
// Up to three ASCII characters.
constexpr uint32_t Plain(const char* s) {
    uint32_t form = 0;
    unsigned n = 0;
    for (; s[n]; ++n) form |= (uint32_t)(uint8_t)s[n] << (8 * n);
    return form | n << FormLengthShift;
}
constexpr uint32_t Dropped = 0;
constexpr uint32_t Blank = Code(' ');
constexpr uint32_t StandIn = Code(StandInCode) | FormStandIn;

// The code whose glyph is the character, among the codes that are text:
// 127 (⌂) to 254. The glyphs of the control codes 1 to 31 are no characters
// of a text (the writer blanks 14 to 31, and 7, 8, 9, 10, 12, 13 have their
// own meaning to the Viewer), and 255 is shown as ▬ by the Viewer, so the
// no-break space becomes a plain blank instead.
constexpr int GlyphCode(uint32_t cp) {
    for (int i = 127; i < 255; ++i)
        if (Cp437Glyph[i] == cp) return i;
    return -1;
}

// The combining marks that compose with a letter into a letter of the code
// page, and those compositions.
constexpr uint16_t ComposingMarks[] = {0x0300, 0x0301, 0x0302, 0x0303, 0x0308, 0x030A, 0x0327};
struct Composition {
    char base;
    uint8_t mark;  // index into ComposingMarks
    uint16_t composed;
};
constexpr Composition Compositions[] = {
    {'a', 0, 0xE0}, {'e', 0, 0xE8}, {'i', 0, 0xEC}, {'o', 0, 0xF2}, {'u', 0, 0xF9},
    {'a', 1, 0xE1}, {'e', 1, 0xE9}, {'i', 1, 0xED}, {'o', 1, 0xF3}, {'u', 1, 0xFA}, {'E', 1, 0xC9},
    {'a', 2, 0xE2}, {'e', 2, 0xEA}, {'i', 2, 0xEE}, {'o', 2, 0xF4}, {'u', 2, 0xFB},
    {'n', 3, 0xF1}, {'N', 3, 0xD1},
    {'a', 4, 0xE4}, {'e', 4, 0xEB}, {'i', 4, 0xEF}, {'o', 4, 0xF6}, {'u', 4, 0xFC}, {'y', 4, 0xFF},
    {'A', 4, 0xC4}, {'O', 4, 0xD6}, {'U', 4, 0xDC},
    {'a', 5, 0xE5}, {'A', 5, 0xC5},
    {'c', 6, 0xE7}, {'C', 6, 0xC7},
};

// Base letters of the Latin letters U+00C0 to U+017F ('-': none, the
// character is in the code page or has a form of its own below).
constexpr char BaseLetters[] =
    "AAAAAA-CEEEEIIII" "DNOOOOO-OUUUUY--" "aaaaaa-ceeeeiiii" "dnooooo-ouuuuy-y"
    "AaAaAa" "CcCcCcCc" "DdDd" "EeEeEeEeEe" "GgGgGgGg" "HhHh" "IiIiIiIiIi" "--" "Jj" "Kk" "k"
    "LlLlLlLlLl" "NnNnNn" "n" "Nn" "OoOoOo" "--" "RrRrRr" "SsSsSsSs" "TtTtTt" "UuUuUuUuUuUu" "Ww" "Yy" "Y"
    "ZzZzZz" "s";
static_assert(sizeof BaseLetters - 1 == 0x180 - 0xC0);

// Vietnamese letters U+1EA0 to U+1EF9: runs of capital and small pairs.
constexpr struct {
    char base;
    unsigned pairs;
} VietnameseRuns[] = {{'A', 12}, {'E', 8}, {'I', 2}, {'O', 12}, {'U', 7}, {'Y', 4}};

// Characters with a code of the code page that is not their glyph: the code
// page's ß served as β, its µ as μ, and so on.
struct Alias {
    uint32_t cp;
    uint8_t code;
};
constexpr Alias Aliases[] = {
    {0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x03D5, 0xED}, {0x03F5, 0xEE}, {0x01D5, 0x9A}, {0x01D6, 0x81},
    {0x01D7, 0x9A}, {0x01D8, 0x81}, {0x01D9, 0x9A}, {0x01DA, 0x81}, {0x01DB, 0x9A}, {0x01DC, 0x81},
    {0x2022, 0xF9}, {0x25CF, 0xF9}, {0x2126, 0xEA}, {0x2208, 0xEE}, {0x2211, 0xE4}, {0x25AA, 0xFE},
    {0x20A4, 0x9C},
};

// Plain forms of characters the code page lacks.
struct PlainForm {
    uint32_t cp;
    const char* text;
};
constexpr PlainForm PlainForms[] = {
    {0x00A6, "|"},    {0x00A8, "\""},   {0x00A9, "(C)"},  {0x00AE, "(R)"},  {0x00AF, "-"},    {0x00B3, "3"},
    {0x00B4, "'"},    {0x00B8, ","},    {0x00B9, "1"},    {0x00BE, "3/4"},  {0x00D7, "x"},    {0x00DE, "Th"},
    {0x00FE, "th"},   {0x0132, "IJ"},   {0x0133, "ij"},   {0x0152, "OE"},   {0x0153, "oe"},   {0x01A0, "O"},
    {0x01A1, "o"},    {0x01AF, "U"},    {0x01B0, "u"},    {0x01CD, "A"},    {0x01CE, "a"},    {0x01CF, "I"},
    {0x01D0, "i"},    {0x01D1, "O"},    {0x01D2, "o"},    {0x01D3, "U"},    {0x01D4, "u"},    {0x0218, "S"},
    {0x0219, "s"},    {0x021A, "T"},    {0x021B, "t"},    {0x02BC, "'"},    {0x02C6, "^"},    {0x02DC, "~"},
    {0x2017, "_"},    {0x2020, "+"},    {0x2024, "."},    {0x2025, ".."},   {0x2026, "..."},  {0x2032, "'"},
    {0x2033, "\""},   {0x2035, "`"},    {0x2039, "<"},    {0x203A, ">"},    {0x203C, "!!"},   {0x2044, "/"},
    {0x2047, "??"},   {0x2048, "?!"},   {0x2049, "!?"},   {0x2070, "0"},    {0x2074, "4"},    {0x2075, "5"},
    {0x2076, "6"},    {0x2077, "7"},    {0x2078, "8"},    {0x2079, "9"},    {0x20AC, "EUR"},  {0x2116, "No"},
    {0x2122, "TM"},   {0x2153, "1/3"},  {0x2154, "2/3"},  {0x2190, "<-"},   {0x2191, "^"},    {0x2192, "->"},
    {0x2193, "v"},    {0x2194, "<->"},  {0x21D0, "<="},   {0x21D2, "=>"},   {0x21D4, "<=>"},  {0x2212, "-"},
    {0x2215, "/"},    {0x2217, "*"},    {0x2223, "|"},    {0x2236, ":"},    {0x223C, "~"},    {0x2571, "/"},
    {0x2572, "\\"},   {0x2573, "X"},    {0x2581, "_"},    {0x25B2, "^"},    {0x25B6, ">"},    {0x25BA, ">"},
    {0x25BC, "v"},    {0x25C0, "<"},    {0x25C4, "<"},    {0x25CB, "o"},    {0x25E6, "o"},
};

constexpr bool IsSpace(uint32_t cp) {
    return cp == 0x00A0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
           cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Characters without a look of their own: the soft hyphen, zero-width
// spaces and joiners, direction marks, invisible operators, variation
// selectors, the byte-order mark, skin-tone modifiers and tags; and the
// combining marks that compose with nothing in the code page.
constexpr bool IsInvisible(uint32_t cp) {
    return cp == 0x00AD || cp == 0x034F || (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0xFE20 && cp <= 0xFE2F) || cp == 0xFEFF || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           (cp >= 0xE0000 && cp <= 0xE0FFF);
}

// The light line of the code page that a box-drawing character of another
// weight, dash or corner shape stands nearest to; 0 for the rest.
constexpr uint8_t LightBoxLine(uint32_t cp) {
    constexpr uint8_t Horizontal = 0xC4, Vertical = 0xB3;
    if (cp < 0x2500 || cp > 0x257F) return 0;
    if (cp <= 0x2501) return Horizontal;
    if (cp <= 0x2503) return Vertical;
    if (cp <= 0x250B) return cp & 2 ? Vertical : Horizontal;  // triple and quadruple dashes
    if (cp <= 0x250F) return 0xDA;                            // ┌
    if (cp <= 0x2513) return 0xBF;                            // ┐
    if (cp <= 0x2517) return 0xC0;                            // └
    if (cp <= 0x251B) return 0xD9;                            // ┘
    if (cp <= 0x2523) return 0xC3;                            // ├
    if (cp <= 0x252B) return 0xB4;                            // ┤
    if (cp <= 0x2533) return 0xC2;                            // ┬
    if (cp <= 0x253B) return 0xC1;                            // ┴
    if (cp <= 0x254B) return 0xC5;                            // ┼
    if (cp <= 0x254D) return Horizontal;
    if (cp <= 0x254F) return Vertical;
    if (cp == 0x256D) return 0xDA;  // rounded corners
    if (cp == 0x256E) return 0xBF;
    if (cp == 0x256F) return 0xD9;
    if (cp == 0x2570) return 0xC0;
    if (cp >= 0x2574) return cp & 1 ? Vertical : Horizontal;  // half lines
    return 0;
}

// Block elements the code page lacks: the nearest of its halves and full block.
constexpr uint8_t NearestBlock(uint32_t cp) {
    switch (cp) {
    case 0x2582: case 0x2583: case 0x2585: return 0xDC;              // ▄
    case 0x2586: case 0x2587: case 0x2589: case 0x258A: return 0xDB;  // █
    case 0x258B: case 0x258D: case 0x258E: case 0x258F: return 0xDD;  // ▌
    case 0x2594: return 0xDF;                                         // ▀
    case 0x2595: return 0xDE;                                         // ▐
    default: return 0;
    }
}

// Beyond the two tables only a few rules apply; the lookups below stay out of
// the way of a text that is all CJK or emoji.
constexpr uint32_t RareFormRule(uint32_t cp) {
    if (IsSpace(cp)) return Blank;
    if (IsInvisible(cp)) return Dropped;
    if (cp == 0x1E9E) return Code(0xE1);  // capital ß
    if (cp >= 0x1EA0 && cp <= 0x1EF9) {
        uint32_t at = 0x1EA0;
        for (const auto& run : VietnameseRuns) {
            if (cp < at + 2 * run.pairs) return Code((uint8_t)(run.base + ((cp - at) & 1 ? 'a' - 'A' : 0)));
            at += 2 * run.pairs;
        }
    }
    if (cp >= 0xFF01 && cp <= 0xFF5E) return Code((uint8_t)(cp - 0xFF01 + '!'));  // full-width ASCII
    return StandIn;
}

constexpr uint32_t FormRule(uint32_t cp) {
    if (cp < 0x80) return Code((uint8_t)cp);
    if (cp >= SymbolFormsEnd || (cp >= LatinFormsEnd && cp < SymbolFormsFirst)) return RareFormRule(cp);
    if (cp < 0xA0) return StandIn;  // the C1 control codes
    if (IsSpace(cp)) return Blank;
    for (unsigned m = 0; m < sizeof ComposingMarks / sizeof *ComposingMarks; ++m)
        if (cp == ComposingMarks[m]) return FormCombining | m;
    if (IsInvisible(cp)) return Dropped;
    if (cp >= 0x2010 && cp <= 0x2015) return Code('-');
    if (cp >= 0x2018 && cp <= 0x201B) return Code('\'');
    if (cp >= 0x201C && cp <= 0x201F) return Code('"');
    if (int code = GlyphCode(cp); code >= 0) return Code((uint8_t)code);
    for (const Alias& a : Aliases)
        if (a.cp == cp) return Code(a.code);
    for (const PlainForm& p : PlainForms)
        if (p.cp == cp) return Plain(p.text);
    if (cp >= 0xC0 && cp < 0x180 && BaseLetters[cp - 0xC0] != '-') return Code((uint8_t)BaseLetters[cp - 0xC0]);
    if (cp >= 0x2080 && cp <= 0x2089) return Code((uint8_t)('0' + cp - 0x2080));  // subscript digits
    if (uint8_t line = LightBoxLine(cp)) return Code(line);
    if (uint8_t block = NearestBlock(cp)) return Code(block);
    return StandIn;
}

template <uint32_t First, uint32_t End>
constexpr std::array<uint32_t, End - First> FormTable() {
    std::array<uint32_t, End - First> forms{};
    for (uint32_t cp = First; cp < End; ++cp) forms[cp - First] = FormRule(cp);
    return forms;
}

}  // namespace

constexpr std::array<uint32_t, LatinFormsEnd - LatinFormsFirst> LatinForms = FormTable<LatinFormsFirst, LatinFormsEnd>();
constexpr std::array<uint32_t, SymbolFormsEnd - SymbolFormsFirst> SymbolForms =
    FormTable<SymbolFormsFirst, SymbolFormsEnd>();

uint32_t RareCp437Form(uint32_t codePoint) { return RareFormRule(codePoint); }

uint8_t Cp437Composed(uint8_t base, uint32_t combiningForm) {
    uint8_t mark = (uint8_t)combiningForm;
    for (const Composition& c : Compositions)
        if (c.base == base && c.mark == mark) return (uint8_t)GlyphCode(c.composed);
    return 0;
}
