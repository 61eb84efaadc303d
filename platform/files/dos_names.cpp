#include "platform/files/dos_names.h"

#include <dirent.h>
#include <algorithm>
#include <vector>
#include <string.h>
#include <sys/stat.h>

namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

bool IsSeparator(uint8_t c) { return c == '/' || c == '\\'; }

// The characters of a name up to its first code 0.
StringRef UpToNul(StringRef s) {
    uint8_t n = 0;
    while (n < s.len && s.ch[n]) ++n;
    return StringRef{s.ch, n};
}

// Glob matching of upper-cased texts: "?" one character, "*" any run.
bool Glob(const uint8_t* name, size_t nameLen, const uint8_t* mask, size_t maskLen) {
    size_t n = 0, m = 0;
    size_t starMask = SIZE_MAX, starName = 0;
    while (n < nameLen) {
        if (m < maskLen && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < maskLen && (mask[m] == '?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (starMask != SIZE_MAX) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < maskLen && mask[m] == '*') ++m;
    return m == maskLen;
}

// The entries of the directory whose shown names match a name component
// apart from case, in byte order of their names (so the choice is stable).
std::vector<std::string> CaseInsensitiveMatches(const std::string& directory, StringRef component) {
    std::vector<std::string> found;
    DIR* d = opendir(directory.empty() ? "." : directory.c_str());
    if (!d) return found;
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (!strcmp(n, ".") || !strcmp(n, "..")) continue;
        String shown = Cp437FromUtf8(n, strlen(n));
        if (NamesEqual(shown, component)) found.push_back(n);
    }
    closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

// Two directories alike apart from case each get a try; more are not
// looked into, so that a tree of twins cannot make a lookup take long.
constexpr size_t MaxTwinsTried = 8;

// The real path of the components parts[i..] below path (which ends with "/"
// or is empty). Each component as given when it exists, then each entry that
// matches it apart from case; the first choice under which the whole rest
// exists wins, otherwise the first choice. A component that matches nothing
// is kept as given, with everything behind it. Gives whether the whole path
// exists.
bool ResolveBelow(const std::string& path, const std::vector<std::string>& parts, size_t i, std::string& out) {
    if (i == parts.size()) {
        struct stat st;
        out = path;
        return lstat(path.empty() ? "." : path.c_str(), &st) == 0;
    }
    const std::string& given = parts[i];
    std::string directory = path;
    auto below = [&](const std::string& name, std::string& result) {
        return ResolveBelow(path + name + (i + 1 < parts.size() ? "/" : ""), parts, i + 1, result);
    };
    struct stat st;
    std::vector<std::string> choices;
    if (given == "." || given == ".." || lstat((path + given).c_str(), &st) == 0) choices.push_back(given);
    if (given != "." && given != "..")
        for (const std::string& m : CaseInsensitiveMatches(directory, Utf8ToCp437(given)))
            if (m != given && choices.size() < MaxTwinsTried) choices.push_back(m);
    if (choices.empty()) {
        out = path;
        for (size_t k = i; k < parts.size(); ++k) out += parts[k] + (k + 1 < parts.size() ? "/" : "");
        return false;
    }
    std::string first;
    for (size_t c = 0; c < choices.size(); ++c) {
        std::string attempt;
        if (below(choices[c], attempt)) {
            out = attempt;
            return true;
        }
        if (c == 0) first = attempt;
    }
    out = first;
    return false;
}

}  // namespace

std::string Cp437ToUtf8(StringRef text) {
    text = UpToNul(text);
    std::string out;
    out.reserve(text.len);
    for (unsigned i = 0; i < text.len; ++i) {
        uint8_t c = text.ch[i];
        AppendUtf8(out, c >= 0x20 && c < 0x7F ? c : Cp437Glyph[c]);
    }
    return out;
}

String Utf8ToCp437(const std::string& utf8) { return Cp437FromUtf8(utf8.data(), utf8.size()); }

uint8_t NameUpCase(uint8_t c) {
    if (c >= 'a' && c <= 'z') return (uint8_t)(c - 32);
    switch (c) {
        case 132: return 142;  // ä Ä
        case 148: return 153;  // ö Ö
        case 129: return 154;  // ü Ü
        case 130: return 144;  // é É
        case 134: return 143;  // å Å
        case 145: return 146;  // æ Æ
        case 135: return 128;  // ç Ç
        case 164: return 165;  // ñ Ñ
        default: return c;
    }
}

bool NamesEqual(StringRef a, StringRef b) {
    if (a.len != b.len) return false;
    for (unsigned i = 0; i < a.len; ++i)
        if (NameUpCase(a.ch[i]) != NameUpCase(b.ch[i])) return false;
    return true;
}

bool HasWildcards(StringRef name) {
    for (unsigned i = 0; i < name.len; ++i)
        if (name.ch[i] == '?' || name.ch[i] == '*') return true;
    return false;
}

bool MatchesMask(StringRef name, StringRef mask) {
    uint8_t n[255], m[255];
    for (unsigned i = 0; i < name.len; ++i) n[i] = NameUpCase(name.ch[i]);
    for (unsigned i = 0; i < mask.len; ++i) m[i] = NameUpCase(mask.ch[i]);
    size_t nl = name.len, ml = mask.len;
    bool nameHasDot = memchr(n, '.', nl) != nullptr;
    if (ml >= 2 && m[ml - 2] == '.' && m[ml - 1] == '*') {
        // "NAME.*" also takes a name without any extension.
        if (Glob(n, nl, m, ml)) return true;
        return !nameHasDot && Glob(n, nl, m, ml - 2);
    }
    bool dotOnly = (ml == 1 && m[0] == '.') || (ml == 2 && m[0] == '.' && m[1] == '.');
    if (ml >= 1 && m[ml - 1] == '.' && !dotOnly && m[ml - 2] != '.')
        return !nameHasDot && Glob(n, nl, m, ml - 1);  // "NAME." means no extension
    return Glob(n, nl, m, ml);
}

std::string ResolveName(StringRef name) { return ResolveRealName(Cp437ToUtf8(name)); }

std::string ResolveRealName(const std::string& name) {
    size_t n = name.find('\0');
    if (n == std::string::npos) n = name.size();
    size_t i = 0;
    if (n >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) i = 2;
    if (i == n && i == 2) return ".";  // a drive alone: its current directory
    std::string root(i < n && IsSeparator((uint8_t)name[i]) ? 1 : 0, '/');
    std::vector<std::string> parts;
    bool trailing = false;
    while (i < n) {
        while (i < n && IsSeparator((uint8_t)name[i])) ++i;
        size_t start = i;
        while (i < n && !IsSeparator((uint8_t)name[i])) ++i;
        if (i == start) break;
        trailing = i < n;
        parts.push_back(name.substr(start, i - start));
    }
    std::string path;
    ResolveBelow(root, parts, 0, path);
    if (trailing && !path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string ResolveNameIn(const std::string& directory, const std::string& name) {
    std::string prefix = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    std::string path;
    ResolveBelow(prefix, {name}, 0, path);
    return path;
}

std::string UpperCasedName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        uint8_t c = (uint8_t)name[i];
        size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        if (i + length > name.size()) length = 1;
        // A byte that is no UTF-8 (an old Latin-1 name) stays as it is.
        String shown = Cp437FromUtf8(name.data() + i, length);
        uint8_t code = shown.len == 1 && (c < 0x80 || length > 1) ? shown.ch[0] : 0;
        uint8_t upper = NameUpCase(code);
        if (code != NameStandIn && upper != code)
            AppendUtf8(out, upper < 0x80 ? upper : Cp437Glyph[upper]);
        else
            out.append(name, i, length);
        i += length;
    }
    return out;
}

size_t ShownLength(const std::string& name) {
    size_t count = 0;
    for (unsigned char c : name) count += (c & 0xC0) != 0x80;
    return count;
}
