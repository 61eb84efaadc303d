/*
 * Looks up encoding names as users write them in one constant table and builds the list of offered
 * names from the same table, so an entry added there is understood at once and, if marked, listed
 * too. The names for display come from a separate switch, so a new encoding needs a case there as
 * well. Nothing here changes at run time, so the calls may come in any order.
 */
#include "converter/encoding/text_encoding.h"

namespace {

// Names stand in lower case because SameName folds only its first argument. Offered names of one
// encoding must have no offered name of another between them, or TextEncodingChoices lists the
// later one without brackets.
constexpr NamedEncoding Names[] = {
    {"auto", TextEncoding::Detect, true},
    {"cp437", TextEncoding::Cp437, true},
    {"437", TextEncoding::Cp437},
    {"ibm437", TextEncoding::Cp437},
    {"dos", TextEncoding::Cp437},
    {"windows-1252", TextEncoding::Windows1252, true},
    {"cp1252", TextEncoding::Windows1252},
    {"1252", TextEncoding::Windows1252},
    {"latin1", TextEncoding::Windows1252, true},
    {"latin-1", TextEncoding::Windows1252},
    {"iso-8859-1", TextEncoding::Windows1252},
    {"iso8859-1", TextEncoding::Windows1252},
    {"utf-8", TextEncoding::Utf8, true},
    {"utf8", TextEncoding::Utf8},
    {"utf-16le", TextEncoding::Utf16Le, true},
    {"utf16le", TextEncoding::Utf16Le},
    {"utf-16be", TextEncoding::Utf16Be, true},
    {"utf16be", TextEncoding::Utf16Be},
    {"iso-8859-15", TextEncoding::Iso8859_15, true},
    {"iso8859-15", TextEncoding::Iso8859_15},
    {"latin9", TextEncoding::Iso8859_15, true},
    {"latin-9", TextEncoding::Iso8859_15},
    {"iso-8859-2", TextEncoding::Iso8859_2, true},
    {"iso8859-2", TextEncoding::Iso8859_2},
    {"latin2", TextEncoding::Iso8859_2, true},
    {"latin-2", TextEncoding::Iso8859_2},
    {"windows-1250", TextEncoding::Windows1250, true},
    {"cp1250", TextEncoding::Windows1250},
    {"1250", TextEncoding::Windows1250},
    {"windows-1251", TextEncoding::Windows1251, true},
    {"cp1251", TextEncoding::Windows1251},
    {"1251", TextEncoding::Windows1251},
    {"koi8-r", TextEncoding::Koi8R, true},
    {"koi8r", TextEncoding::Koi8R},
    {"iso-8859-7", TextEncoding::Iso8859_7, true},
    {"iso8859-7", TextEncoding::Iso8859_7},
    {"greek", TextEncoding::Iso8859_7},
    {"cp850", TextEncoding::Cp850, true},
    {"850", TextEncoding::Cp850},
    {"ibm850", TextEncoding::Cp850},
    {"cp852", TextEncoding::Cp852, true},
    {"852", TextEncoding::Cp852},
    {"ibm852", TextEncoding::Cp852},
};

bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? (char)(*a + 32) : *a;
        if (x != *b) return false;
    }
    // At least one string has ended here, so this holds only when both have: "utf" does not match
    // "utf-8".
    return *a == *b;
}

}  // namespace

const std::span<const NamedEncoding> TextEncodingNames{Names};

// When no name matches, encoding keeps the value it had.
bool TextEncodingFromName(const char* name, TextEncoding& encoding) {
    for (const NamedEncoding& n : Names)
        if (SameName(name, n.name)) {
            encoding = n.encoding;
            return true;
        }
    return false;
}

std::string TextEncodingChoices() {
    std::string choices;
    const NamedEncoding* last = nullptr;
    for (const NamedEncoding& n : Names) {
        if (!n.offered) continue;
        // Names not offered never become last, so cp1252 and 1252 do not part latin1 from
        // windows-1252: the two give "windows-1252 (latin1)", and utf-8 then follows behind a
        // comma.
        bool second = last && last->encoding == n.encoding;
        choices += second ? std::string(" (") + n.name + ")" : (last ? ", " : "") + std::string(n.name);
        last = &n;
    }
    return choices;
}

StringRef TextEncodingName(TextEncoding encoding) {
    // Without a default label, a compiler can warn of an enumerator that has no case.
    switch (encoding) {
    case TextEncoding::Cp437: return "Codepage 437"_cp;
    case TextEncoding::Windows1252: return "Windows-1252"_cp;
    case TextEncoding::Utf8: return "UTF-8"_cp;
    case TextEncoding::Utf16Le: return "UTF-16 LE"_cp;
    case TextEncoding::Utf16Be: return "UTF-16 BE"_cp;
    case TextEncoding::Iso8859_15: return "ISO-8859-15"_cp;
    case TextEncoding::Iso8859_2: return "ISO-8859-2"_cp;
    case TextEncoding::Windows1250: return "Windows-1250"_cp;
    case TextEncoding::Windows1251: return "Windows-1251"_cp;
    case TextEncoding::Koi8R: return "KOI8-R"_cp;
    case TextEncoding::Iso8859_7: return "ISO-8859-7"_cp;
    case TextEncoding::Cp850: return "Codepage 850"_cp;
    case TextEncoding::Cp852: return "Codepage 852"_cp;
    case TextEncoding::Detect: break;
    }
    return ""_cp;
}
