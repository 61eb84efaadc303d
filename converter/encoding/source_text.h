// The source text as the writer's line loop reads it: code page 437, in
// large stretches. The first stretch settles the encoding (detected unless
// given); a source in code page 437 is handed over as read, one in any other
// encoding is transcoded on the way.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "converter/encoding/text_encoding.h"
#include "platform/files/dos_files.h"

// A stretch holds at most TextStretchSize codes, and behind them lies room
// for TextStretchSlack more that the reader may use as it likes (a stop mark,
// whole vector loads).
inline constexpr size_t TextStretchSize = 1u << 20;
inline constexpr size_t TextStretchSlack = 64;

struct TextStretch {
    uint8_t* data;
    size_t size;           // 0 at the end of the source or after a failure (see source.error)
    uint64_t sourceBytes;  // read from the source so far, all told
};

// Reads the first stretch of the opened source and settles the encoding:
// `requested`, or the detected one for TextEncoding::Detect. `reading` gets
// the encoding, and counts the stand-ins from here on.
void BeginSourceText(DosFile& source, TextEncoding requested, TextReading& reading);

// The next stretch of the text.
TextStretch NextTextStretch(DosFile& source, TextReading& reading);
