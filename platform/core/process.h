// The running program's process: parameters, environment, own file. Kept free
// of the C library, since the Viewer links it.
#pragma once
#include "platform/core/counted_string.h"

// Stands in for a character that code page 437 lacks ('¿').
inline constexpr uint8_t MissingCharacter = 0xA8;

// Program start: the arguments and environment as the loader passed them.
void ProcessStart(int argc, char** argv, char** envp);

// The number of command-line parameters (the program name not counted).
int ParamCount();
// Parameter i (1 to ParamCount) in code page 437, cut to 255 characters;
// parameter 0 is the program's own path (OwnPath). Empty for any other i.
String ParamStr(int i);
// Parameter i (1 to ParamCount) as the program got it, whole: the bytes of a
// file name, which code page 437 may not be able to show. "" for any other i.
const char* ParamBytes(int i);

// The value of an environment variable in code page 437 (empty when it is
// not set), e.g. EnvironmentValue("PATH"); cut to 255 characters.
String EnvironmentValue(const char* name);
// The same value as the environment holds it (UTF-8, whole), or nullptr.
const char* EnvironmentBytes(const char* name);
// The environment's entries ("NAME=value") as the loader passed them, up to
// a null; nullptr before ProcessStart.
char** EnvironmentEntries();

// The longest path the system names (PATH_MAX, with its NUL).
inline constexpr unsigned OwnPathLimit = 4096;
// The running program's own file (OwnPathBytes of system_files.h) in code
// page 437 (empty when it cannot be told).
String OwnPath();

// Code page 437 from UTF-8 bytes, cut to 255 characters: a character the code
// page lacks becomes MissingCharacter; a byte that is not valid UTF-8 is read
// as Latin-1 when that character exists in the code page, otherwise it
// becomes MissingCharacter.
String Cp437FromUtf8(const char* utf8, unsigned long length);

// One UTF-8 character at p, of the n bytes there: its byte count, 0 when the
// bytes end inside it. cp is the character, or InvalidUtf8 (with a count of
// 1) for a byte that starts no valid UTF-8 (a stray continuation byte, an
// overlong form, a surrogate, beyond U+10FFFF). Defined here, so that the
// key decoder, a layer below the process services, has it too.
inline constexpr uint32_t InvalidUtf8 = ~0u;
inline unsigned Utf8Next(const uint8_t* p, unsigned long n, uint32_t& cp) {
    uint32_t c = *p;
    unsigned extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
    cp = InvalidUtf8;
    if (extra == 4) return 1;
    static constexpr uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
    if (extra) c &= 0x3Fu >> extra;
    for (unsigned k = 1; k <= extra; ++k) {
        if (k >= n) return 0;
        if ((p[k] & 0xC0) != 0x80) return 1;
        c = (c << 6) | (p[k] & 0x3Fu);
    }
    if (c >= smallest[extra] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) cp = c;
    return cp == InvalidUtf8 ? 1 : extra + 1;
}
