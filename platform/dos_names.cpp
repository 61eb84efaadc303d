/*
 * Translates file names between code page 437 and UTF-8, compares them apart from case, matches
 * them against DOS masks and turns a DOS path into one that the file system knows. ResolveName
 * converts to UTF-8 and hands over to ResolveRealName, which walks the path and asks
 * FindCaseInsensitive only for a component that does not exist as spelled. Case is decided in code
 * page 437 by NameUpCase alone, so that comparing, matching and upper-casing agree.
 */
#include "dos_names.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

namespace {

// Writes at most three bytes, so cp must lie below 0x10000; 0xE4 (ä) becomes C3 A4.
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
        // Tested before the literal comparison, because a name may itself contain "*" and the
        // mask's star must still act as a wildcard.
        if (m < maskLen && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < maskLen && (mask[m] == '?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (starMask != SIZE_MAX) {
            // On a mismatch the last star takes one character more and matching resumes behind it.
            // "AAB" against "*AB" fails at the second A, restarts there and succeeds. Earlier
            // stars need no retry.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < maskLen && mask[m] == '*') ++m;
    return m == maskLen;
}

// The entry of the directory that a name component stands for when no entry
// has exactly its name: the first in byte order whose shown name matches it
// apart from case. Empty when there is none.
std::string FindCaseInsensitive(const std::string& directory, StringRef component) {
    DIR* d = opendir(directory.empty() ? "." : directory.c_str());
    if (!d) return std::string();
    std::string best;
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (!strcmp(n, ".") || !strcmp(n, "..")) continue;
        // Keeps the smallest name whatever order readdir delivers, and spares the conversion of
        // entries that cannot win.
        if (!best.empty() && strcmp(n, best.c_str()) >= 0) continue;
        String shown = Cp437FromUtf8(n, strlen(n));
        if (NamesEqual(shown, component)) best = n;
    }
    closedir(d);
    return best;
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

// A letter whose capital is missing from code page 437, such as à (133), stays as it is.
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
        // "README.*" takes "README" here, but "A.B.*" does not take "A.B", since that name has a
        // dot.
        return !nameHasDot && Glob(n, nl, m, ml - 2);
    }
    bool dotOnly = (ml == 1 && m[0] == '.') || (ml == 2 && m[0] == '.' && m[1] == '.');
    // dotOnly must be tested before m[ml - 2] is read: it rules out the mask of a single dot, for
    // which the index would fall below zero.
    if (ml >= 1 && m[ml - 1] == '.' && !dotOnly && m[ml - 2] != '.')
        return !nameHasDot && Glob(n, nl, m, ml - 1);  // "NAME." means no extension
    return Glob(n, nl, m, ml);
}

std::string ResolveName(StringRef name) { return ResolveRealName(Cp437ToUtf8(name)); }

std::string ResolveRealName(const std::string& name) {
    size_t n = name.find('\0');
    if (n == std::string::npos) n = name.size();
    size_t i = 0;
    // The drive is dropped: "C:\DOCS" becomes "/DOCS", and "C:DOCS" the relative "DOCS".
    if (n >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) i = 2;
    std::string path(i < n && IsSeparator((uint8_t)name[i]) ? 1 : 0, '/');
    bool searching = true;  // false once a component exists under no name
    bool trailing = false;
    while (i < n) {
        while (i < n && IsSeparator((uint8_t)name[i])) ++i;
        size_t start = i;
        while (i < n && !IsSeparator((uint8_t)name[i])) ++i;
        if (i == start) break;
        // A separator after the last component survives as one slash; CreateTemporaryFile refuses
        // such a path as having no file name.
        trailing = i < n;
        std::string given = name.substr(start, i - start);
        // Taken before the slash is added; empty for the first component of a relative path, which
        // FindCaseInsensitive reads as the current directory.
        std::string directory = path;
        if (!path.empty() && path.back() != '/') path += '/';
        bool dots = given == "." || given == "..";
        size_t before = path.size();
        path += given;
        struct stat st;
        // lstat lets a link whose target is missing count as existing, so its exact name wins over
        // a search.
        if (dots || !searching || lstat(path.c_str(), &st) == 0) continue;
        path.resize(before);
        std::string found = FindCaseInsensitive(directory, Utf8ToCp437(given));
        if (found.empty()) {
            // The rest keeps its given spelling, so that a file to be created gets the name as
            // typed.
            searching = false;
            path += given;
        } else {
            path += found;
        }
    }
    if (trailing && !path.empty() && path.back() != '/') path += '/';
    if (path.empty() && i == 2 && n == 2) path.push_back('.');  // a drive alone: its current directory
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
        // Code 0 marks what must not be changed: it has no capital, so the original bytes are
        // copied below.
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

// Counts the bytes that do not continue a UTF-8 sequence: "Öl" has three bytes and gives 2.
size_t ShownLength(const std::string& name) {
    size_t count = 0;
    for (unsigned char c : name) count += (c & 0xC0) != 0x80;
    return count;
}
