// Finding a file where its name points and then along the search path.
#pragma once
#include "platform/counted_string.h"

// Tries the name itself (relative to the current directory), then each
// directory of PATH (split at ":") with the name behind it. A try succeeds
// when the name has attributes that mark no directory. On success gives true
// and fullName the hit's full name (ExpandFileName: "/DIR/NAME.TXT"); else
// false and fullName the name unchanged. name and fullName may be the same
// variable.
bool FindOnPath(StringRef name, String& fullName);
