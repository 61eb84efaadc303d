// Directory services in the DOS manner on a Linux file system: directory
// search with masks and attribute masks, file attributes, the current
// directory, free bytes and the expansion of a name to a full name.
//
// Attributes as a Linux file shows them: read-only when the user may not
// write it, hidden when its name begins with ".", archive for a regular file,
// directory for a directory; system and volume label never.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>
#include "platform/core/counted_string.h"

enum : uint8_t {
    ReadOnlyAttribute = 0x01,
    HiddenAttribute = 0x02,
    SystemAttribute = 0x04,
    VolumeLabelAttribute = 0x08,
    DirectoryAttribute = 0x10,
    ArchiveAttribute = 0x20,
    AnyFileAttribute = 0x3F,
};

// One entry of a directory search.
struct FoundFile {
    String name;           // as shown: code page 437, stand-in for missing characters
    std::string realName;  // the name on the file system (UTF-8)
    uint8_t attributes;
    int64_t size;          // 0 for a directory
    uint16_t year;         // date and time of the last change, local time
    uint8_t month, day;    // month 1 to 12, day 1 to 31
    uint8_t hour, minute, second;
};

struct DirectorySearch {
    FoundFile found;  // the entry of the last successful FindFirst / FindNext
    std::vector<FoundFile> entries;  // what is left to hand out
    size_t next = 0;
};

// Start a search. The mask is a DOS name whose last component may hold "*"
// and "?" ("C:\TEXTE\*.TXT", "*.*", "/HOME/USER/NOTES.TXT"). Entries come in
// order of their names, case-insensitive, with "." and ".." first in every
// directory but the root. A regular file is always found; one with the
// hidden, system or directory attribute only when the attribute mask holds
// that attribute too. A last component without wildcards finds at most one
// entry, the one that opening the name would reach. Gives 0 and the first
// entry in search.found, or PathNotFound (no such directory) or NoMoreFiles
// (nothing matches); the codes are DosError's (platform/files/dos_files.h).
uint16_t FindFirst(StringRef mask, uint8_t attributes, DirectorySearch& search);
// The next entry: 0, or NoMoreFiles when there is none.
uint16_t FindNext(DirectorySearch& search);

// The attributes of a named file or directory: 0, or FileNotFound or
// PathNotFound. Symbolic links count as what they point to.
uint16_t GetFileAttributes(StringRef name, uint8_t& attributes);

// The current directory as the real path in code page 437 ("/home/user/texte");
// its "/" stands where DOS showed the drive.
String CurrentDirectory();
// Change the current directory: 0, or PathNotFound or AccessDenied.
uint16_t ChangeDirectory(StringRef name);

// Bytes available to the user on the file system that holds the named file
// or directory; -1 when it cannot be told (no such path, or a file system of
// no size: /proc, /sys and the like, and tmpfs without a limit, report 0
// blocks in all, which says nothing of the room they have).
int64_t FreeBytes(StringRef name);

// The full name of a name: "/" and the path from the root, the current
// directory put in front of a relative name, the drive dropped, "." and ".."
// resolved lexically, "\" made "/", letters a to z upper-cased
// ("notes.txt" in /home/user gives "/HOME/USER/NOTES.TXT"). A trailing
// separator stays. Cut to 255 characters; `fits` tells whether it was not.
String ExpandFileName(StringRef name, bool* fits = nullptr);

// Whether a name exists: a file or directory matches, a pattern never does.
bool FileExists(StringRef name);

// The same services for real (UTF-8) paths, used as they stand.
bool FileExistsAtPath(const std::string& path);
// What a real path names (links count as what they point to): 0 with its
// attributes and size (0 for a directory), or FileNotFound when nothing is
// there.
uint16_t GetPathInfo(const std::string& path, uint8_t& attributes, int64_t& size);
int64_t FreeBytesAtPath(const std::string& path);
uint16_t ChangeDirectoryToPath(const std::string& path);
// The current directory's real path; empty when it cannot be told.
std::string CurrentDirectoryPath();
// A real path made full: the current directory put in front of a relative
// one. Nothing else changes ("." and ".." stay for the kernel to follow).
std::string FullPath(const std::string& path);
