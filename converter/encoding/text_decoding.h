// Transcoding of source text in UTF-8, UTF-16 or a single-byte code page
// other than 437 into code page 437, a piece at a time (see
// converter/encoding/cp437_forms.h for what each character becomes). A byte
// sequence that is not valid in the encoding becomes one stand-in ¿ for each
// maximal ill-formed subsequence (the Unicode standard's recommended
// practice: C0 AF gives two, E0 80 AF three, a cut E2 82 one), so a damaged
// line is shown damaged but never lost. Control codes stay themselves,
// except that Ctrl-Z (26) ends no text in UTF-8 and UTF-16, where it is an
// ordinary control code, and becomes a blank, as the writer blanks 14 to 31
// anyway; in the single-byte code pages it is kept and ends the text as in
// DOS text: a piece's decoding stops behind it. A form of several codes
// comes behind a mark (converter/encoding/form_marks.h).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "converter/encoding/cp437_form_layout.h"
#include "converter/encoding/text_encoding.h"

// The most codes one source byte can give: a form has at most FormMostCodes,
// and a mark and their number before them (converter/encoding/form_marks.h).
inline constexpr size_t MostCodesPerByte = FormMostCodes + 2;

// What the decoding of one source carries from piece to piece.
struct DecodeState {
    uint64_t standIns = 0;    // stand-ins written so far
    bool afterGreek = false;  // the last character decoded was a Greek letter
};

// Decodes bytes[0 .. length) in `encoding` (not Cp437 or Detect) into out,
// which must have room for MostCodesPerByte × length + 16 codes; gives the
// number of codes. Unless `last`, the final character is held back, since it
// may be cut off, a combining mark may follow it, or a Greek letter before it
// must see it, and with combining marks the letter before them (at most 16
// bytes in all): `consumed` gives how many bytes were decoded, and the rest
// must begin the next piece. A code page that the C library cannot decode
// here gives a stand-in for each of its bytes from 80 on.
size_t DecodeToCp437(TextEncoding encoding, const uint8_t* bytes, size_t length, bool last, uint8_t* out,
                     size_t& consumed, DecodeState& state);
