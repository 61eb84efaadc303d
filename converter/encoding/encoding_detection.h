// Which encoding a source text is in, judged from its first bytes, before
// its first line is written:
//   1. a byte-order mark: EF BB BF UTF-8, FF FE UTF-16 LE, FE FF UTF-16 BE;
//   2. otherwise UTF-8 when the bytes hold at least one valid sequence of
//      more than one byte and at least four times as many of them as
//      ill-formed ones (a stray Latin-1 byte in a UTF-8 text becomes its
//      stand-in); a sequence cut off by the end of the bytes judged counts
//      for neither;
//   3. otherwise the single-byte code page in which the high bytes read best
//      as letters of words (see the source for the rule), among code page
//      437, Windows-1252, ISO-8859-15, Windows-1250, ISO-8859-2,
//      Windows-1251, KOI8-R, ISO-8859-7 and the DOS code pages 850 and 852;
//      a tie goes to the one named first, and a text that reads as letters
//      in none stays code page 437.
// A decision from the first MiB is final: a later byte that does not fit the
// encoding becomes the stand-in, and no line is lost.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "converter/encoding/text_encoding.h"

inline constexpr size_t DetectionPrefix = 1u << 20;

// Judges bytes[0 .. length), at most DetectionPrefix of them.
TextEncoding DetectTextEncoding(const uint8_t* bytes, size_t length);
