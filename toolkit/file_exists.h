// Whether a name exists: a file or directory matches, a pattern never does.
#pragma once
#include "platform/counted_string.h"

bool FileExists(StringRef name);
