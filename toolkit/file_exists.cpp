/*
 * Looks the name up with one directory search, refusing wildcard patterns beforehand.
 */
#include "file_exists.h"

#include "platform/dos_directories.h"
#include "platform/dos_names.h"

bool FileExists(StringRef name) {
    if (HasWildcards(name)) return false;
    DirectorySearch search;
    return FindFirst(name, AnyFileAttribute, search) == 0;
}
