// Finding a file where its name points and then along the search path.
#pragma once
#include <string>
#include "platform/core/counted_string.h"

// Tries the name itself (relative to the current directory), then each
// directory of PATH (split at ":") with the name behind it. A try succeeds
// when the name has attributes that mark no directory. On success gives true
// and fullName the hit's full name (ExpandFileName: "/DIR/NAME.TXT"); else
// false and fullName the name unchanged. name and fullName may be the same
// variable.
bool FindOnPath(StringRef name, String& fullName);

// The same lookup for a name in the bytes of the file system (UTF-8, as the
// command line or the file selector give it): each try takes the name
// exactly as given first, then a case-insensitive match (ResolveRealName).
// On success gives true, realPath the hit's real full path, whole, and
// fullName the name tried, expanded as ExpandFileName does. With shownNameWhole a hit
// whose shown name would not fit 255 characters counts as no hit, since a
// cut name would name another file.
bool FindFileOnPath(const std::string& name, bool shownNameWhole, std::string& realPath, String& fullName);
