// Test strings and counted strings, byte for byte in both directions (no
// conversion between UTF-8 and code page 437).
#pragma once
#include <string>

#include "platform/core/counted_string.h"

inline String Counted(const std::string& bytes) {
    String s;
    s.len = 0;
    for (char c : bytes) s.Append((uint8_t)c);
    return s;
}

inline std::string Bytes(StringRef s) { return std::string((const char*)s.ch, s.len); }
