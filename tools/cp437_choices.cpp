#include "tools/cp437_choices.h"

// Signs and letters the code page lacks and the decompositions leave alone
// or make worse. The first group keeps what Brevikon wrote before the
// decompositions came in: a heavy dot as the code page's bullet, capital ß,
// β as the code page's ß, ₤ as £, typographic quotes and dashes as ASCII.
const OwnForm OwnForms[] = {
    {0x00A6, "|"}, {0x00A8, "\""}, {0x00A9, "(C)"}, {0x00AE, "(R)"}, {0x00AF, "-"}, {0x00B3, "3"},
    {0x00B4, "'"}, {0x00B8, ","}, {0x00B9, "1"}, {0x00BE, " 3/4"}, {0x00D7, "x"}, {0x00DE, "Th"},
    {0x00FE, "th"}, {0x00D8, "O"}, {0x00F8, "o"}, {0x00D0, "D"}, {0x00F0, "d"}, {0x0110, "D"}, {0x0111, "d"},
    {0x0126, "H"}, {0x0127, "h"}, {0x0131, "i"}, {0x0132, "IJ"}, {0x0133, "ij"}, {0x0138, "k"},
    {0x0141, "L"}, {0x0142, "l"}, {0x0149, "'n"}, {0x014A, "N"}, {0x014B, "n"}, {0x0152, "OE"},
    {0x0153, "oe"}, {0x0166, "T"}, {0x0167, "t"}, {0x017F, "s"}, {0x0180, "b"}, {0x0197, "I"}, {0x01B5, "Z"},
    {0x01B6, "z"}, {0x01E4, "G"}, {0x01E5, "g"}, {0x0218, "S"}, {0x0219, "s"}, {0x021A, "T"}, {0x021B, "t"},
    {0x02B9, "'"}, {0x02BA, "\""}, {0x02BB, "'"}, {0x02BC, "'"}, {0x02BD, "'"}, {0x02C6, "^"}, {0x02C8, "'"},
    {0x02CB, "`"}, {0x02CD, "_"}, {0x02D0, ":"}, {0x02DC, "~"},
    {0x1E9E, "ß"},
    {0x2010, "-"}, {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"}, {0x2014, "-"}, {0x2015, "-"}, {0x2016, "||"},
    {0x2017, "_"}, {0x2018, "'"}, {0x2019, "'"}, {0x201A, "'"}, {0x201B, "'"}, {0x201C, "\""}, {0x201D, "\""},
    {0x201E, "\""}, {0x201F, "\""}, {0x2020, "+"}, {0x2021, "++"}, {0x2022, "∙"}, {0x2023, ">"}, {0x2024, "."},
    {0x2025, ".."}, {0x2026, "..."}, {0x2027, "-"}, {0x2030, " 0/00"}, {0x2031, " 0/000"}, {0x2032, "'"},
    {0x2033, "\""}, {0x2034, "'''"}, {0x2035, "`"}, {0x2036, "``"}, {0x2037, "```"}, {0x2039, "<"},
    {0x203A, ">"}, {0x203C, "!!"}, {0x2043, "-"}, {0x2044, "/"}, {0x2047, "??"}, {0x2048, "?!"},
    {0x2049, "!?"}, {0x204E, "*"}, {0x2052, "%"}, {0x2053, "~"}, {0x205D, ":"},
    {0x20A0, "ECU"}, {0x20A1, "CRC"}, {0x20A2, "BRC"}, {0x20A3, "FRF"}, {0x20A4, "£"}, {0x20A5, "mil"},
    {0x20A6, "NGN"}, {0x20A8, "Rs"}, {0x20A9, "KRW"}, {0x20AA, "ILS"}, {0x20AB, "VND"}, {0x20AC, "EUR"},
    {0x20AD, "LAK"}, {0x20AE, "MNT"}, {0x20AF, "GRD"}, {0x20B1, "PHP"}, {0x20B2, "PYG"}, {0x20B4, "UAH"},
    {0x20B5, "GHS"}, {0x20B8, "KZT"}, {0x20B9, "INR"}, {0x20BA, "TRY"}, {0x20BC, "AZN"}, {0x20BD, "RUB"},
    {0x20BE, "GEL"}, {0x20BF, "BTC"},
    {0x2103, "°C"}, {0x2109, "°F"}, {0x2116, "No"}, {0x2117, "(P)"}, {0x211E, "Rx"}, {0x2120, "SM"},
    {0x2122, "TM"}, {0x2208, "ε"}, {0x2211, "Σ"}, {0x2212, "-"}, {0x2213, "-/+"}, {0x2215, "/"},
    {0x2216, "\\"}, {0x2217, "*"}, {0x2218, "°"}, {0x2219, "∙"}, {0x221D, "~"}, {0x2223, "|"},
    {0x2225, "||"}, {0x2227, "^"}, {0x2228, "v"}, {0x2236, ":"}, {0x223C, "~"}, {0x223D, "~"},
    {0x2243, "~="}, {0x2245, "~="}, {0x2260, "!="}, {0x2262, "!=="}, {0x226A, "<<"}, {0x226B, ">>"},
    {0x2266, "≤"}, {0x2267, "≥"}, {0x2270, "!<="}, {0x2271, "!>="}, {0x22C5, "·"}, {0x22C6, "*"},
    {0x22EF, "..."}, {0x2303, "^"}, {0x2308, "["}, {0x2309, "]"}, {0x230A, "["}, {0x230B, "]"},
    {0x2329, "<"}, {0x232A, ">"}, {0x2191, "^"}, {0x2192, "->"}, {0x2193, "v"},
    {0x2194, "<->"}, {0x2195, "|"}, {0x21A8, "|"}, {0x21D0, "<="}, {0x21D2, "=>"}, {0x21D4, "<=>"},
    {0x221F, "L"},
    {0x2571, "/"}, {0x2572, "\\"}, {0x2573, "X"}, {0x2581, "_"}, {0x25AA, "■"}, {0x25AC, "-"}, {0x25B2, "^"},
    {0x25B6, ">"}, {0x25BA, ">"}, {0x25BC, "v"}, {0x25C0, "<"}, {0x25C4, "<"}, {0x25CB, "o"}, {0x25CF, "∙"},
    {0x25D8, "■"}, {0x25D9, "■"}, {0x25E6, "o"}, {0x263C, "*"}, {0x2640, "(f)"},
    // The signs of code page 437's codes 14 to 31, which never stand in a
    // converted line: the section sign as in German law texts, the pilcrow.
    {0x00A7, "Par."}, {0x00B6, "P."},
    // Further letters of phonetics and old scripts, brackets, relations and
    // the pictures of the control codes, mostly as glibc's iconv writes them.
    {0x0189, "D"}, {0x0190, "E"}, {0x0195, "hv"}, {0x0196, "I"}, {0x01A2, "OI"}, {0x01A3, "oi"}, {0x0237, "j"},
    {0x0238, "db"}, {0x0239, "qp"}, {0x0244, "U"}, {0x025B, "e"}, {0x025F, "j"}, {0x0261, "g"}, {0x0262, "G"},
    {0x0267, "h"}, {0x026A, "I"}, {0x0274, "N"}, {0x0276, "OE"}, {0x0280, "R"}, {0x0289, "u"}, {0x028F, "Y"},
    {0x0299, "B"}, {0x029B, "G"}, {0x029C, "H"}, {0x029F, "L"}, {0x02A3, "dz"}, {0x02A5, "dz"}, {0x02A6, "ts"},
    {0x02AA, "ls"}, {0x02AB, "lz"}, {0x0370, "H"}, {0x0371, "h"}, {0x0372, "Ss"}, {0x0373, "ss"}, {0x0375, ","},
    {0x0376, "W"}, {0x0377, "w"}, {0x037B, "s"}, {0x037C, "s"}, {0x037D, "s"}, {0x037F, "J"}, {0x03CF, "&"},
    {0x03D7, "&"}, {0x03D8, "Q"}, {0x03D9, "q"}, {0x03DA, "St"}, {0x03DB, "st"}, {0x03DC, "W"}, {0x03DD, "w"},
    {0x03DE, "Q"}, {0x03DF, "q"}, {0x03E0, "Ss"}, {0x03E1, "ss"}, {0x03E2, "Sh"}, {0x03E3, "sh"}, {0x03E4, "F"},
    {0x03E5, "f"}, {0x03E6, "Kh"}, {0x03E7, "kh"}, {0x03E8, "H"}, {0x03E9, "h"}, {0x03EA, "Dj"}, {0x03EB, "dj"},
    {0x03EC, "Gj"}, {0x03ED, "gj"}, {0x03EE, "Ti"}, {0x03EF, "ti"}, {0x03F3, "j"}, {0x03F6, "e"}, {0x03F7, "Sh"},
    {0x03F8, "sh"}, {0x03FA, "S"}, {0x03FB, "s"}, {0x03FC, "r"}, {0x03FD, "S"}, {0x03FE, "S"}, {0x03FF, "S"},
    {0x058F, "AMD"}, {0x05F3, "'"}, {0x05F4, "\""}, {0x1D00, "A"}, {0x1D01, "AE"}, {0x1D03, "B"}, {0x1D04, "C"},
    {0x1D05, "D"}, {0x1D06, "D"}, {0x1D07, "E"}, {0x1D0A, "J"}, {0x1D0B, "K"}, {0x1D0C, "L"}, {0x1D0D, "M"},
    {0x1D0F, "O"}, {0x1D18, "P"}, {0x1D1B, "T"}, {0x1D1C, "U"}, {0x1D20, "V"}, {0x1D21, "W"}, {0x1D22, "Z"},
    {0x1D6B, "ue"}, {0x1D7A, "th"}, {0x1D7B, "I"}, {0x1D7E, "U"}, {0x1D93, "e"}, {0x1E9A, "a"}, {0x1E9C, "s"},
    {0x1E9D, "s"}, {0x1EFA, "LL"}, {0x1EFB, "ll"}, {0x1EFC, "V"}, {0x1EFD, "v"}, {0x204A, "&"}, {0x212E, "e"},
    {0x2274, "!<~"}, {0x2275, "!>~"}, {0x2278, "!<>"}, {0x2279, "!><"}, {0x22D8, "<<<"}, {0x22D9, ">>>"},
    {0x2400, "NUL"}, {0x2401, "SOH"}, {0x2402, "STX"}, {0x2403, "ETX"}, {0x2404, "EOT"}, {0x2405, "ENQ"},
    {0x2406, "ACK"}, {0x2407, "BEL"}, {0x2408, "BS"}, {0x2409, "HT"}, {0x240A, "LF"}, {0x240B, "VT"},
    {0x240C, "FF"}, {0x240D, "CR"}, {0x240E, "SO"}, {0x240F, "SI"}, {0x2410, "DLE"}, {0x2411, "DC1"},
    {0x2412, "DC2"}, {0x2413, "DC3"}, {0x2414, "DC4"}, {0x2415, "NAK"}, {0x2416, "SYN"}, {0x2417, "ETB"},
    {0x2418, "CAN"}, {0x2419, "EM"}, {0x241A, "SUB"}, {0x241B, "ESC"}, {0x241C, "FS"}, {0x241D, "GS"},
    {0x241E, "RS"}, {0x241F, "US"}, {0x2420, "SP"}, {0x2421, "DEL"}, {0x2423, "_"}, {0x2424, "NL"},
    {0x27CB, "/"}, {0x27CD, "\\"}, {0x27E6, "[|"}, {0x27E7, "|]"}, {0x27E8, "<"}, {0x27E9, ">"}, {0x27EA, "<<"},
    {0x27EB, ">>"}, {0x27EC, "(("}, {0x27ED, "))"}, {0x27EE, "("}, {0x27EF, ")"}, {0x2980, "|||"},
    {0x2983, "{|"}, {0x2984, "|}"}, {0x2985, "(("}, {0x2986, "))"}, {0x2987, "(|"}, {0x2988, "|)"},
    {0x2989, "<|"}, {0x298A, "|>"}, {0x29E3, "#"}, {0x29E5, "#"}, {0x29F5, "\\"}, {0x29F8, "/"}, {0x29F9, "\\"},
    {0x29FC, "<"}, {0x29FD, ">"}, {0x29FE, "+"}, {0x29FF, "-"}, {0x3008, "<"}, {0x3009, ">"}, {0x30A0, "="},
};
const unsigned OwnFormCount = sizeof OwnForms / sizeof *OwnForms;

// BGN/PCGN romanization of Russian, letter by letter (е is e everywhere, and
// ё is ë, Ё plain E, since the code page has no Ë); the letters that other
// languages add take their own BGN/PCGN values: Ukrainian Ґ Є І Ї,
// Belarusian Ў, Serbian Ђ Ј Љ Њ Ћ Џ, Macedonian Ѓ Ѕ Ќ.
const OwnForm CyrillicLetters[] = {
    {0x0400, "E"}, {0x0401, "E"}, {0x0402, "Dj"}, {0x0403, "Gj"}, {0x0404, "Ye"}, {0x0405, "Dz"},
    {0x0406, "I"}, {0x0407, "Yi"}, {0x0408, "J"}, {0x0409, "Lj"}, {0x040A, "Nj"}, {0x040B, "C"},
    {0x040C, "Kj"}, {0x040D, "I"}, {0x040E, "U"}, {0x040F, "Dz"},
    {0x0410, "A"}, {0x0411, "B"}, {0x0412, "V"}, {0x0413, "G"}, {0x0414, "D"}, {0x0415, "E"},
    {0x0416, "Zh"}, {0x0417, "Z"}, {0x0418, "I"}, {0x0419, "Y"}, {0x041A, "K"}, {0x041B, "L"},
    {0x041C, "M"}, {0x041D, "N"}, {0x041E, "O"}, {0x041F, "P"}, {0x0420, "R"}, {0x0421, "S"},
    {0x0422, "T"}, {0x0423, "U"}, {0x0424, "F"}, {0x0425, "Kh"}, {0x0426, "Ts"}, {0x0427, "Ch"},
    {0x0428, "Sh"}, {0x0429, "Shch"}, {0x042A, "\""}, {0x042B, "Y"}, {0x042C, "'"}, {0x042D, "E"},
    {0x042E, "Yu"}, {0x042F, "Ya"},
    {0x0430, "a"}, {0x0431, "b"}, {0x0432, "v"}, {0x0433, "g"}, {0x0434, "d"}, {0x0435, "e"},
    {0x0436, "zh"}, {0x0437, "z"}, {0x0438, "i"}, {0x0439, "y"}, {0x043A, "k"}, {0x043B, "l"},
    {0x043C, "m"}, {0x043D, "n"}, {0x043E, "o"}, {0x043F, "p"}, {0x0440, "r"}, {0x0441, "s"},
    {0x0442, "t"}, {0x0443, "u"}, {0x0444, "f"}, {0x0445, "kh"}, {0x0446, "ts"}, {0x0447, "ch"},
    {0x0448, "sh"}, {0x0449, "shch"}, {0x044A, "\""}, {0x044B, "y"}, {0x044C, "'"}, {0x044D, "e"},
    {0x044E, "yu"}, {0x044F, "ya"},
    {0x0450, "e"}, {0x0451, "ë"}, {0x0452, "dj"}, {0x0453, "gj"}, {0x0454, "ye"}, {0x0455, "dz"},
    {0x0456, "i"}, {0x0457, "yi"}, {0x0458, "j"}, {0x0459, "lj"}, {0x045A, "nj"}, {0x045B, "c"},
    {0x045C, "kj"}, {0x045D, "i"}, {0x045E, "u"}, {0x045F, "dz"},
    {0x0490, "G"}, {0x0491, "g"},
    // The letters of Kazakh, Tatar, Bashkir, Abkhaz and others, and the old
    // ones: the Russian letter they are made from, or their usual Latin.
    {0x046A, "O"}, {0x046B, "o"}, {0x0472, "F"}, {0x0473, "f"}, {0x0474, "Y"}, {0x0475, "y"}, {0x048C, "E"},
    {0x048D, "e"}, {0x0492, "Gh"}, {0x0493, "gh"}, {0x0494, "Gh"}, {0x0495, "gh"}, {0x0496, "Zh"},
    {0x0497, "zh"}, {0x049A, "K"}, {0x049B, "k"}, {0x049E, "K"}, {0x049F, "k"}, {0x04A2, "N"}, {0x04A3, "n"},
    {0x04A4, "Ng"}, {0x04A5, "ng"}, {0x04A6, "P"}, {0x04A7, "p"}, {0x04A8, "O"}, {0x04A9, "o"}, {0x04AA, "C"},
    {0x04AB, "c"}, {0x04AC, "T"}, {0x04AD, "t"}, {0x04AE, "U"}, {0x04AF, "u"}, {0x04B2, "H"}, {0x04B3, "h"},
    {0x04B4, "Ts"}, {0x04B5, "ts"}, {0x04BA, "Sh"}, {0x04BB, "sh"}, {0x04BC, "Ch"}, {0x04BD, "ch"},
    {0x04BE, "Ch"}, {0x04BF, "ch"}, {0x04C0, "i"}, {0x04CB, "Ch"}, {0x04CC, "ch"}, {0x04D8, "A"}, {0x04D9, "a"},
    {0x04E0, "Z"}, {0x04E1, "z"}, {0x04E8, "O"}, {0x04E9, "o"},
};
const unsigned CyrillicLetterCount = sizeof CyrillicLetters / sizeof *CyrillicLetters;

// The pictures the Viewer shows for the codes 1 to 6 and 11 (☺ ☻ ♥ ♦ ♣ ♠ ♂),
// for 7 (♪) and for 8 (←); the white suits and the heavy heart take the
// picture of their kin. The other codes below 14 are no pictures in a
// converted line: 9 is a tab, 10 and 13 end lines, 12 is a form feed.
const Picture Pictures[] = {
    {0x263A, 1}, {0x263B, 2}, {0x2665, 3}, {0x2661, 3}, {0x2764, 3}, {0x2666, 4}, {0x2662, 4},
    {0x2663, 5}, {0x2667, 5}, {0x2660, 6}, {0x2664, 6}, {0x266A, 7}, {0x266B, 7}, {0x2190, 8},
    {0x2642, 11},
};
const unsigned PictureCount = sizeof Pictures / sizeof *Pictures;

// ELOT 743 letter by letter; the code page's own Greek letters (and β as its
// ß, μ as its µ) for a letter standing alone.
const GreekLetter GreekLetters[] = {
    {0x0391, "A", 0}, {0x0392, "V", 0}, {0x0393, "G", 0xE2}, {0x0394, "D", 0}, {0x0395, "E", 0},
    {0x0396, "Z", 0}, {0x0397, "I", 0}, {0x0398, "Th", 0xE9}, {0x0399, "I", 0}, {0x039A, "K", 0},
    {0x039B, "L", 0}, {0x039C, "M", 0}, {0x039D, "N", 0}, {0x039E, "X", 0}, {0x039F, "O", 0},
    {0x03A0, "P", 0}, {0x03A1, "R", 0}, {0x03A3, "S", 0xE4}, {0x03A4, "T", 0}, {0x03A5, "Y", 0},
    {0x03A6, "F", 0xE8}, {0x03A7, "Ch", 0}, {0x03A8, "Ps", 0}, {0x03A9, "O", 0xEA},
    {0x03B1, "a", 0xE0}, {0x03B2, "v", 0xE1}, {0x03B3, "g", 0}, {0x03B4, "d", 0xEB}, {0x03B5, "e", 0xEE},
    {0x03B6, "z", 0}, {0x03B7, "i", 0}, {0x03B8, "th", 0}, {0x03B9, "i", 0}, {0x03BA, "k", 0},
    {0x03BB, "l", 0}, {0x03BC, "m", 0xE6}, {0x03BD, "n", 0}, {0x03BE, "x", 0}, {0x03BF, "o", 0},
    {0x03C0, "p", 0xE3}, {0x03C1, "r", 0}, {0x03C2, "s", 0}, {0x03C3, "s", 0xE5}, {0x03C4, "t", 0xE7},
    {0x03C5, "y", 0}, {0x03C6, "f", 0xED}, {0x03C7, "ch", 0}, {0x03C8, "ps", 0}, {0x03C9, "o", 0},
};
const unsigned GreekLetterCount = sizeof GreekLetters / sizeof *GreekLetters;

uint8_t NearestBoxCharacter(uint32_t cp) {
    constexpr uint8_t Horizontal = 0xC4, Vertical = 0xB3;
    switch (cp) {  // block elements: the nearest half or the full block
    case 0x2582: case 0x2583: case 0x2585: return 0xDC;               // ▄
    case 0x2586: case 0x2587: case 0x2589: case 0x258A: return 0xDB;  // █
    case 0x258B: case 0x258D: case 0x258E: case 0x258F: return 0xDD;  // ▌
    case 0x2594: return 0xDF;                                         // ▀
    case 0x2595: return 0xDE;                                         // ▐
    }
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

bool IsDroppedSymbol(uint32_t cp) { return cp >= 0x1F3FB && cp <= 0x1F3FF; }
