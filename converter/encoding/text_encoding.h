// The encodings a source text is read in. Code page 437 is also the encoding
// of the text inside every self-listing file, so a source in any other one is
// transcoded into it while its lines are read.
#pragma once
#include <stdint.h>
#include <span>
#include <string>
#include "platform/core/counted_string.h"

enum class TextEncoding : uint8_t {
    Detect,  // judged from the source itself
    Cp437,
    Windows1252,  // ISO 8859-1 is its subset
    Utf8,
    Utf16Le,
    Utf16Be,
    // Code pages that glibc's iconv decodes.
    Iso8859_15,   // Western European with €
    Iso8859_2,    // Central European
    Windows1250,  // Central European on Windows
    Windows1251,  // Cyrillic on Windows
    Koi8R,        // Russian on Unix
    Iso8859_7,    // Greek
    Cp850,        // Western European DOS
    Cp852,        // Central European DOS
};

// The names of the encodings as users write them ("auto" for Detect): the
// ones offered are shown by --help, the manual page and the completion, at
// least one for each encoding; the others are understood as well.
struct NamedEncoding {
    const char* name;
    TextEncoding encoding;
    bool offered = false;
};
extern const std::span<const NamedEncoding> TextEncodingNames;

// The encoding of a name, case-insensitive. Gives false for any other.
bool TextEncodingFromName(const char* name, TextEncoding& encoding);

// The offered names, for a help text or an error message, a second name of
// the same encoding in brackets: "auto, cp437, windows-1252 (latin1), ...".
std::string TextEncodingChoices();

// The name shown to the user: "Codepage 437", "Windows-1252", "UTF-8",
// "UTF-16 LE", "UTF-16 BE", "ISO-8859-15", "ISO-8859-2", "Windows-1250",
// "Windows-1251", "KOI8-R", "ISO-8859-7", "Codepage 850", "Codepage 852"
// (empty for Detect).
StringRef TextEncodingName(TextEncoding encoding);

// What the reading of a source found: the encoding it was read in, and how
// many of its characters code page 437 had nothing near for, each of which
// was written as the stand-in ¿.
struct TextReading {
    TextEncoding encoding = TextEncoding::Detect;
    uint64_t standIns = 0;
};
