#include "converter/encoding/text_encoding.h"

namespace {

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
};

bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? (char)(*a + 32) : *a;
        if (x != *b) return false;
    }
    return *a == *b;
}

}  // namespace

const std::span<const NamedEncoding> TextEncodingNames{Names};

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
        bool second = last && last->encoding == n.encoding;
        choices += second ? std::string(" (") + n.name + ")" : (last ? ", " : "") + std::string(n.name);
        last = &n;
    }
    return choices;
}

StringRef TextEncodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Cp437: return "Codepage 437"_cp;
    case TextEncoding::Windows1252: return "Windows-1252"_cp;
    case TextEncoding::Utf8: return "UTF-8"_cp;
    case TextEncoding::Utf16Le: return "UTF-16 LE"_cp;
    case TextEncoding::Utf16Be: return "UTF-16 BE"_cp;
    case TextEncoding::Detect: break;
    }
    return ""_cp;
}
