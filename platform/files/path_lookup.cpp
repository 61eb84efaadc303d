#include "platform/files/path_lookup.h"

#include <sys/stat.h>

#include "platform/files/dos_directories.h"
#include "platform/files/dos_names.h"
#include "platform/core/process.h"

namespace {

// A try succeeds when the name stands for something other than a directory
// (hidden, system and read-only files count; links count as what they point
// to).
bool Try(const std::string& name, bool shownNameWhole, std::string& realPath, String& fullName) {
    std::string resolved = ResolveRealName(name);
    struct stat st;
    if (resolved.empty() || stat(resolved.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // The full name shows the name as it was tried, expanded the DOS way.
    bool fits = false;
    String shown = ExpandFileName(Utf8ToCp437(name), &fits);
    fits = fits && ShownLength(name) <= 255;
    if (shownNameWhole && !fits) return false;
    realPath = FullPath(resolved);
    fullName = shown;
    return true;
}

}  // namespace

bool FindFileOnPath(const std::string& name, bool shownNameWhole, std::string& realPath, String& fullName) {
    if (name.empty()) return false;
    if (Try(name, shownNameWhole, realPath, fullName)) return true;
    const char* path = EnvironmentBytes("PATH");
    for (const char* entry = path; entry && *entry;) {
        const char* end = entry;
        while (*end && *end != ':') ++end;
        // An empty entry stands for the current directory, tried first.
        if (end > entry) {
            std::string candidate(entry, (size_t)(end - entry));
            if (candidate.back() != '/' && candidate.back() != '\\') candidate += '/';
            if (Try(candidate + name, shownNameWhole, realPath, fullName)) return true;
        }
        entry = *end ? end + 1 : end;
    }
    return false;
}

bool FindOnPath(StringRef name, String& fullName) {
    String given;
    given.Assign(name);  // name may be fullName itself
    std::string realPath;
    String hit;
    bool found = FindFileOnPath(Cp437ToUtf8(given), true, realPath, hit);
    fullName = found ? hit : given;
    return found;
}
