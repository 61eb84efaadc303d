/*
 * Answers DOS-style directory questions through POSIX calls. DOS names pass through ResolveName to
 * a real path, which the stat, chdir and statvfs calls use; ExpandFileName instead works on the
 * text of the name alone. FindFirst reads, filters and sorts a whole directory into the caller's
 * DirectorySearch, and FindNext only walks that list, so files created or deleted in between do
 * not change a running search. The current directory is the process's own, so changing it alters
 * what later relative names mean.
 */
#include "platform/files/dos_directories.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/files/dos_files.h"
#include "platform/files/dos_names.h"

namespace {

bool IsSeparator(uint8_t c) { return c == '/' || c == '\\'; }

// Where a name's drive ends: after "X:", or at 0.
unsigned DriveEnd(StringRef name) {
    if (name.len >= 2 && name.ch[1] == ':' &&
        ((name.ch[0] >= 'A' && name.ch[0] <= 'Z') || (name.ch[0] >= 'a' && name.ch[0] <= 'z')))
        return DosError::FileNotFound;
    return 0;
}

bool IsDots(const char* n) { return !strcmp(n, ".") || !strcmp(n, ".."); }

// The attributes of an entry the way DOS would show them. at/name name the
// entry for the write-permission test.
uint8_t AttributesOf(const struct stat& st, int at, const char* name, const char* shownName) {
    // name may be a whole path, so the leading dot is tested on shownName, the bare last
    // component. An unwritable regular file ".profile" gives 0x20 | 0x02 | 0x01 = 0x23.
    uint8_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= DirectoryAttribute;
    else if (S_ISREG(st.st_mode)) a |= ArchiveAttribute;
    if (shownName[0] == '.' && !IsDots(shownName)) a |= HiddenAttribute;
    // AT_EACCESS asks with the effective user and group, the ones a later open is judged by. Any
    // failure of the test counts as read-only, for directories too.
    if (faccessat(at, name, W_OK, AT_EACCESS) != 0) a |= ReadOnlyAttribute;
    return a;
}

void FillEntry(FoundFile& f, const std::string& realName, const struct stat& st, uint8_t attributes) {
    f.realName = realName;
    f.name = Utf8ToCp437(realName);
    f.attributes = attributes;
    f.size = S_ISDIR(st.st_mode) ? 0 : (int64_t)st.st_size;
    struct tm t;
    time_t when = st.st_mtime;
    if (!localtime_r(&when, &t)) memset(&t, 0, sizeof t);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become year 2024, month 1.
    f.year = (uint16_t)(t.tm_year + 1900);
    f.month = (uint8_t)(t.tm_mon + 1);
    f.day = (uint8_t)t.tm_mday;
    f.hour = (uint8_t)t.tm_hour;
    f.minute = (uint8_t)t.tm_min;
    f.second = (uint8_t)t.tm_sec;
}

// Entries with the hidden, system or directory attribute are found only
// when the search asks for that attribute; all others always.
bool Wanted(uint8_t entry, uint8_t mask) {
    // A hidden directory (0x12) searched for with mask 0x10 leaves 0x02 and is refused. Read-only
    // and archive bits are masked out first, so they never exclude an entry.
    return (entry & (HiddenAttribute | SystemAttribute | DirectoryAttribute) & ~mask) == 0;
}

// Names that differ only in case, or look alike once converted, are told apart by realName, which
// keeps the order definite for std::sort. A name that is the beginning of another comes first.
bool ShownBefore(const FoundFile& a, const FoundFile& b) {
    unsigned n = a.name.len < b.name.len ? a.name.len : b.name.len;
    for (unsigned i = 0; i < n; ++i) {
        uint8_t x = NameUpCase(a.name.ch[i]), y = NameUpCase(b.name.ch[i]);
        if (x != y) return x < y;
    }
    if (a.name.len != b.name.len) return a.name.len < b.name.len;
    return a.realName < b.realName;
}

// Compares device and inode rather than text, so other spellings of the root such as "/.." count
// as well.
bool IsRoot(const std::string& directory) {
    struct stat a, b;
    return stat(directory.c_str(), &a) == 0 && stat("/", &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The last component of a real path, trailing "/" ignored.
std::string LastComponent(const std::string& path) {
    // For "/home/user/" end drops to 10 and start becomes 6, giving "user". For "/" the result is
    // empty.
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    size_t start = path.rfind('/', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return path.substr(start, end - start);
}

}  // namespace

uint16_t FindFirst(StringRef mask, uint8_t attributes, DirectorySearch& search) {
    // Cleared before any return, so FindNext after a failed search reports NoMoreFiles instead of
    // entries from an earlier one.
    search.entries.clear();
    search.next = 0;
    unsigned cut = mask.len;
    while (cut > DriveEnd(mask) && !IsSeparator(mask.ch[cut - 1])) --cut;
    // "TEXTE\*.TXT" is cut at 6: the directory part keeps its separator and the pattern is
    // "*.TXT".
    StringRef directoryPart{mask.ch, (uint8_t)cut};
    StringRef pattern{mask.ch + cut, (uint8_t)(mask.len - cut)};
    std::string directory = cut > DriveEnd(mask) ? ResolveName(directoryPart) : std::string(".");
    struct stat st;
    // An empty path fails here as well, so directory has at least one character from here on.
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DosError::PathNotFound;
    if (pattern.len == 0) return DosError::NoMoreFiles;
    bool root = IsRoot(directory);
    std::string prefix = directory.back() == '/' ? directory : directory + "/";

    if (!HasWildcards(pattern)) {
        // A plain name: the one entry that opening it would reach.
        std::string path = ResolveName(mask);
        std::string real = LastComponent(path);
        if (IsDots(real.c_str()) && root) return DosError::NoMoreFiles;
        if (stat(path.c_str(), &st) != 0) return DosError::NoMoreFiles;
        FoundFile f;
        FillEntry(f, real, st, AttributesOf(st, AT_FDCWD, path.c_str(), real.c_str()));
        if (!Wanted(f.attributes, attributes)) return DosError::NoMoreFiles;
        // entries stays empty on this path, so the next FindNext ends the search.
        search.found = f;
        return 0;
    }

    int dirHandle = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = dirHandle >= 0 ? fdopendir(dirHandle) : nullptr;
    if (!d) {
        // fdopendir takes over the descriptor only when it succeeds; after a failure it must be
        // closed here.
        if (dirHandle >= 0) close(dirHandle);
        return DosError::PathNotFound;
    }
    // Kept apart because plain name order would put a name such as "#1" (0x23) ahead of "."
    // (0x2E).
    std::vector<FoundFile> dots;
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        bool isDots = IsDots(n);
        if (isDots && root) continue;
        String shown = Utf8ToCp437(n);
        if (!MatchesMask(shown, pattern)) continue;
        // Links count as what they point to; a dangling link is no entry.
        if (fstatat(dirHandle, n, &st, 0) != 0) continue;
        uint8_t a = AttributesOf(st, dirHandle, n, n);
        if (!Wanted(a, attributes)) continue;
        FoundFile f;
        FillEntry(f, n, st, a);
        (isDots ? dots : search.entries).push_back(f);
    }
    // This closes dirHandle too, so fstatat and faccessat may use it only before this point.
    closedir(d);
    std::sort(search.entries.begin(), search.entries.end(), ShownBefore);
    // "." before "..", both before everything else.
    std::sort(dots.begin(), dots.end(), [](const FoundFile& a, const FoundFile& b) { return a.name.len < b.name.len; });
    search.entries.insert(search.entries.begin(), dots.begin(), dots.end());
    // Hands out entry 0 and moves next to 1, so the caller's first FindNext gives the second
    // entry.
    return FindNext(search) == 0 ? 0 : DosError::NoMoreFiles;
}

uint16_t FindNext(DirectorySearch& search) {
    if (search.next >= search.entries.size()) return DosError::NoMoreFiles;
    search.found = search.entries[search.next++];
    return 0;
}

uint16_t GetFileAttributes(StringRef name, uint8_t& attributes) {
    std::string path = ResolveName(name);
    struct stat st;
    if (path.empty()) return DosError::FileNotFound;
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return DosError::PathNotFound;
        // ENOENT means either a missing file or a missing directory above it, so the parent
        // decides: for "/a/b/c.txt" that is "/a/b/". A path without "/" lies in the current
        // directory and gives FileNotFound.
        std::string parent = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
        struct stat ps;
        return parent.empty() || (stat(parent.c_str(), &ps) == 0 && S_ISDIR(ps.st_mode)) ? DosError::FileNotFound
                                                                               : DosError::PathNotFound;
    }
    std::string last = LastComponent(path);
    attributes = AttributesOf(st, AT_FDCWD, path.c_str(), last.c_str());
    return 0;
}

String CurrentDirectory() {
    char buffer[4096];
    // getcwd fails when the directory has been removed or its path does not fit the buffer; the
    // caller then gets an empty string.
    if (!getcwd(buffer, sizeof buffer)) {
        String s;
        s.len = 0;
        return s;
    }
    return Cp437FromUtf8(buffer, strlen(buffer));
}

uint16_t ChangeDirectory(StringRef name) { return ChangeDirectoryToPath(ResolveName(name)); }

uint16_t ChangeDirectoryToPath(const std::string& path) {
    if (path.empty()) return DosError::PathNotFound;
    if (chdir(path.c_str()) == 0) return 0;
    return errno == EACCES || errno == EPERM ? DosError::AccessDenied : DosError::PathNotFound;
}

int64_t FreeBytes(StringRef name) { return FreeBytesAtPath(ResolveName(name)); }

int64_t FreeBytesAtPath(const std::string& path) {
    struct statvfs v;
    // An empty path asks about the current directory here, whereas ChangeDirectoryToPath refuses
    // it.
    if (statvfs(path.empty() ? "." : path.c_str(), &v) != 0 || v.f_blocks == 0) return -1;
    // f_bavail counts blocks of f_frsize bytes. The product of two 64-bit values may need 128
    // bits, so it is capped only after multiplying.
    unsigned __int128 bytes = (unsigned __int128)v.f_bavail * v.f_frsize;
    return bytes > (unsigned __int128)INT64_MAX ? INT64_MAX : (int64_t)bytes;
}

String ExpandFileName(StringRef name, bool* fits) {
    unsigned n = 0;
    while (n < name.len && name.ch[n]) ++n;
    unsigned i = DriveEnd(name);
    std::vector<std::string> parts;
    auto add = [&parts](const uint8_t* p, unsigned len) {
        std::string c((const char*)p, len);
        if (c.empty() || c == ".") return;
        if (c == "..") {
            // ".." with nothing left to remove is dropped, so a name cannot climb above the root.
            if (!parts.empty()) parts.pop_back();
            return;
        }
        parts.push_back(c);
    };
    auto addAll = [&add](const uint8_t* p, unsigned len) {
        unsigned s = 0;
        for (unsigned k = 0; k <= len; ++k)
            if (k == len || IsSeparator(p[k])) {
                add(p + s, k - s);
                s = k + 1;
            }
    };
    // In /home/user, "..\notes.txt" starts from the parts home and user, loses user, gains
    // notes.txt and ends as "/HOME/NOTES.TXT".
    if (!(i < n && IsSeparator(name.ch[i]))) {
        String current = CurrentDirectory();
        addAll(current.ch, current.len);
    }
    addAll(name.ch + i, n - i);
    std::string full;
    for (const std::string& c : parts) full += "/" + c;
    // With no parts left the result is "/" alone, and the single condition keeps a trailing
    // separator from doubling it.
    if (full.empty() || (n > i && IsSeparator(name.ch[n - 1]))) full += "/";
    for (char& c : full)
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    // Measured before the cut, since the shortened string no longer shows that anything was lost.
    if (fits) *fits = full.size() <= 255;
    String s;
    s.len = 0;
    s.Append(StringRef{(const uint8_t*)full.data(), (uint8_t)std::min<size_t>(full.size(), 255)});
    return s;
}

bool FileExists(StringRef name) {
    if (HasWildcards(name)) return false;
    DirectorySearch search;
    // AnyFileAttribute holds the hidden, system and directory bits, so Wanted refuses nothing. A
    // name ending in a separator has an empty last component and counts as not existing.
    return FindFirst(name, AnyFileAttribute, search) == 0;
}

bool FileExistsAtPath(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

uint16_t GetPathInfo(const std::string& path, uint8_t& attributes, int64_t& size) {
    struct stat st;
    // On failure attributes and size keep the caller's values.
    if (path.empty() || stat(path.c_str(), &st) != 0) return DosError::FileNotFound;
    attributes = AttributesOf(st, AT_FDCWD, path.c_str(), LastComponent(path).c_str());
    size = S_ISDIR(st.st_mode) ? 0 : (int64_t)st.st_size;
    return 0;
}

std::string CurrentDirectoryPath() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string FullPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::string current = CurrentDirectoryPath();
    // getcwd gives "/" for the root and no trailing separator elsewhere, so "a.txt" becomes
    // "/a.txt" or "/home/user/a.txt".
    if (current.empty() || current.back() != '/') current += '/';
    return current + path;
}
