// The single-byte code pages a source may be in, each byte one character:
// code page 437 (the text's own), Windows-1252 (built in), and those that
// glibc's iconv decodes, which is part of the C library: ISO-8859-15,
// ISO-8859-2, Windows-1250, Windows-1251, KOI8-R, ISO-8859-7 and the DOS code
// pages 850 and 852. iconv is asked once, byte by byte, the first time a
// code page is needed.
#pragma once
#include <stdint.h>

#include "converter/encoding/text_encoding.h"

// What a byte the code page leaves undefined stands for.
inline constexpr uint32_t ReplacementCharacter = 0xFFFD;

bool IsSingleByteEncoding(TextEncoding encoding);

// The character of each of the 256 bytes (ReplacementCharacter for the
// undefined ones), or nullptr when the C library cannot decode the code page
// on this system (a static build without its conversion modules).
const uint32_t* CodePageCharacters(TextEncoding encoding);
