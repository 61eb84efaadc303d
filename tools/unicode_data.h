// The Unicode Character Database's UnicodeData.txt as the form generator
// reads it: for each listed code point its name, general category and
// decomposition (canonical, or compatibility with its tag).
#pragma once
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

struct UnicodeCharacter {
    std::string name;      // "LATIN SMALL LETTER L WITH STROKE"
    std::string category;  // "Ll", "Mn", "Zs" ...
    std::string tag;       // the compatibility tag without its brackets ("font", "fraction"), "" if canonical
    std::vector<uint32_t> decomposition;  // empty if none
};

// Reads the file; code points given as ranges (CJK ideographs, Hangul
// syllables, private use) are left out, since none has a form. Fails the
// tool when the file cannot be read or a line is malformed.
std::map<uint32_t, UnicodeCharacter> ReadUnicodeData(const std::string& path);
