// Which encoding a source text is in, judged from its first bytes, before
// its first line is written:
//   1. a byte-order mark: EF BB BF UTF-8, FF FE UTF-16 LE, FE FF UTF-16 BE;
//   2. otherwise UTF-8 when the bytes are valid UTF-8 and hold at least one
//      sequence of more than one byte (a sequence cut off by the end of the
//      bytes judged does not count against it);
//   3. otherwise Windows-1252 when its high bytes read as letters inside
//      words more often in Windows-1252 than in code page 437 (see the
//      source for the rule), none of them is one that Windows-1252 leaves
//      undefined, and no run of box-drawing characters tells of DOS text;
//   4. otherwise code page 437.
// A decision from the first MiB is final: a later byte that does not fit the
// encoding becomes the stand-in, and no line is lost.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "converter/encoding/text_encoding.h"

inline constexpr size_t DetectionPrefix = 1u << 20;

// Judges bytes[0 .. length), at most DetectionPrefix of them.
TextEncoding DetectTextEncoding(const uint8_t* bytes, size_t length);
