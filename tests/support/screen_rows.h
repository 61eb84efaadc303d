// Screen rows of the memory backend as tests compare them: trailing blanks
// removed, as UTF-8 glyphs or as the code-page-437 character codes.
#pragma once
#include <string>

#include "tests/support/memory_backend.h"

inline std::string TrimmedEnd(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }
inline std::string TrimmedRow(int row) { return TrimmedEnd(memory::RowText(row)); }
inline std::string TrimmedCodes(int row) { return TrimmedEnd(memory::RowCodes(row)); }
