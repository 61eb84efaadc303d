/*
 * Keeps the pointers that ProcessStart receives, not copies of the strings, and answers from them.
 * Parameters and variables come either as the raw bytes or as a String that Cp437FromUtf8 converts
 * and cuts at 255 characters. Before ProcessStart there are no parameters and every variable
 * counts as not set.
 */
#include "platform/core/process.h"

#include "platform/core/system_files.h"

namespace {
int argCount = 0;
char** argValues = nullptr;
char** environment = nullptr;

unsigned long Length(const char* s) {
    unsigned long n = 0;
    while (s[n]) ++n;
    return n;
}

String Empty() {
    String s;
    s.len = 0;
    return s;
}
}  // namespace

void ProcessStart(int argc, char** argv, char** envp) {
    argCount = argc;
    argValues = argv;
    environment = envp;
}

int ParamCount() { return argCount > 1 ? argCount - 1 : 0; }

String ParamStr(int i) {
    if (i == 0) return OwnPath();
    if (i < 1 || i >= argCount || !argValues || !argValues[i]) return Empty();
    return Cp437FromUtf8(argValues[i], Length(argValues[i]));
}

const char* ParamBytes(int i) {
    if (i < 1 || i >= argCount || !argValues || !argValues[i]) return "";
    return argValues[i];
}

char** EnvironmentEntries() { return environment; }

const char* EnvironmentBytes(const char* name) {
    for (char** e = environment; e && *e; ++e) {
        const char* entry = *e;
        unsigned long i = 0;
        while (name[i] && entry[i] == name[i]) ++i;
        // The '=' must follow the name at once: PATH does not match an entry PATHEXT=x. The result
        // points into the entry itself.
        if (!name[i] && entry[i] == '=') return entry + i + 1;
    }
    return nullptr;
}

String EnvironmentValue(const char* name) {
    const char* value = EnvironmentBytes(name);
    return value ? Cp437FromUtf8(value, Length(value)) : Empty();
}

String OwnPath() {
    char path[OwnPathLimit];
    unsigned n = OwnPathBytes(path, sizeof path);
    return Cp437FromUtf8(path, n);
}

String Cp437FromUtf8(const char* utf8, unsigned long length) {
    String s;
    s.len = 0;
    const uint8_t* p = (const uint8_t*)utf8;
    const uint8_t* end = p + length;
    while (p < end && s.len < 255) {
        uint32_t c;
        unsigned n = Utf8Next(p, (unsigned long)(end - p), c);
        // Not UTF-8 (or cut off at the end): an old Latin-1 name shows its
        // letters where it can.
        if (c == InvalidUtf8) {
            // Utf8Next gives 0 for a character cut off at the end; without a count of 1 the loop
            // would never advance. Byte E9h becomes U+00E9, 85h MissingCharacter.
            n = 1;
            if (*p >= 0xA0) c = *p;
        }
        int code = c == InvalidUtf8 ? -1 : Cp437FromUnicode(c);
        p += n;
        s.ch[s.len++] = code < 0 ? MissingCharacter : (uint8_t)code;
    }
    return s;
}
