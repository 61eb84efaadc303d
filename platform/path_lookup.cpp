#include "platform/path_lookup.h"

#include "platform/dos_directories.h"
#include "platform/process.h"

namespace {

// A try succeeds when the name has attributes of something other than a
// directory (hidden, system and read-only files count). The hit's full name
// must fit the result whole: a cut name would name another file.
bool Try(StringRef name, String& hit) {
    uint8_t attributes = 0;
    if (GetFileAttributes(name, attributes) != 0) return false;
    if (attributes & (DirectoryAttribute | VolumeLabelAttribute)) return false;
    bool fits = false;
    hit = ExpandFileName(name, &fits);
    return fits;
}

}  // namespace

bool FindOnPath(StringRef name, String& fullName) {
    String given;
    given.Assign(name);  // name may be fullName itself
    String hit;
    bool found = given.len > 0 && Try(given, hit);
    // The search path is read whole: it is often longer than a string holds.
    const char* path = EnvironmentBytes("PATH");
    for (const char* entry = path; !found && given.len > 0 && entry && *entry;) {
        const char* end = entry;
        while (*end && *end != ':') ++end;
        // An empty entry stands for the current directory, tried first.
        if (end > entry) {
            String candidate = Cp437FromUtf8(entry, (unsigned long)(end - entry));
            if (candidate.len < 255 && candidate.ch[candidate.len - 1] != '/' && candidate.ch[candidate.len - 1] != '\\')
                candidate.Append('/');
            if (candidate.len + given.len <= 255) {
                candidate.Append(given);
                found = Try(candidate, hit);
            }
        }
        entry = *end ? end + 1 : end;
    }
    fullName = found ? hit : given;
    return found;
}
