// Transcoding of source text in Windows-1252, UTF-8 or UTF-16 into code page
// 437, a piece at a time (see converter/cp437_forms.h for what each
// character becomes). A byte sequence that is not valid in the encoding
// becomes one stand-in ¿ for each of its longest starts that could have been
// valid, so a damaged line is shown damaged but never lost. Control codes
// stay themselves, except that Ctrl-Z (26) ends no text in UTF-8 and UTF-16,
// where it is an ordinary control code, and becomes a blank, as the writer
// blanks 14 to 31 anyway; in Windows-1252 it is kept and ends the text as in
// DOS text: a piece's decoding stops behind it.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "converter/encoding/text_encoding.h"

// The most codes one source byte can give: Windows-1252's € and … become
// "EUR" and "...". Characters of UTF-8 and UTF-16 give at most 1.5 codes
// for each of their bytes.
inline constexpr size_t MostCodesPerByte = 3;

// Decodes bytes[0 .. length) in `encoding` (not Cp437 or Detect) into out,
// which must have room for MostCodesPerByte × length + 16 codes; gives the
// number of codes and adds the stand-ins written to standIns. Unless `last`,
// the final character is held back, since it may be cut off or a combining
// mark may follow it, and with combining marks the letter before them (at
// most 16 bytes in all): `consumed` gives how many bytes were decoded, and
// the rest must begin the next piece.
size_t DecodeToCp437(TextEncoding encoding, const uint8_t* bytes, size_t length, bool last, uint8_t* out,
                     size_t& consumed, uint64_t& standIns);
