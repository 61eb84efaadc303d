#include "tools/unicode_data.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "tools/tool_failure.h"

namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ';')) fields.push_back(field);
    return fields;
}

uint32_t Hex(const std::string& text, const std::string& line) {
    char* end = nullptr;
    unsigned long value = strtoul(text.c_str(), &end, 16);
    if (text.empty() || *end || value > 0x10FFFF) Fail("UnicodeData.txt: bad code point in: " + line);
    return (uint32_t)value;
}

}  // namespace

std::map<uint32_t, UnicodeCharacter> ReadUnicodeData(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail("cannot read " + path);
    std::map<uint32_t, UnicodeCharacter> data;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> f = Fields(line);
        if (f.size() < 6) Fail("UnicodeData.txt: too few fields in: " + line);
        if (f[1].size() > 1 && f[1][0] == '<' && f[1] != "<control>") continue;  // a range's first or last
        UnicodeCharacter c;
        c.name = f[1];
        c.category = f[2];
        std::istringstream parts(f[5]);
        std::string part;
        while (parts >> part) {
            if (part[0] == '<') {
                c.tag = part.substr(1, part.size() - 2);
                continue;
            }
            c.decomposition.push_back(Hex(part, line));
        }
        data[Hex(f[0], line)] = c;
    }
    if (data.empty()) Fail(path + " holds no characters");
    return data;
}
