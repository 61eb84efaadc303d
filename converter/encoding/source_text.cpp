#include "converter/encoding/source_text.h"

#include <string.h>

#include "converter/encoding/encoding_detection.h"
#include "converter/encoding/text_decoding.h"

namespace {

static_assert(DetectionPrefix <= TextStretchSize, "the first stretch is what detection judges");

// The source's bytes, read a stretch at a time. Up to Carry bytes that a
// stretch ended with and that could not be decoded yet (a character, and the
// letter before it when it is a combining mark) move to just before the next
// stretch.
constexpr size_t Carry = 16;
alignas(64) uint8_t rawBuffer[Carry + TextStretchSize + TextStretchSlack];
uint8_t* const raw = rawBuffer + Carry;
uint8_t* rawBegin = raw;  // the bytes not yet decoded
uint8_t* rawEnd = raw;
bool rawEnded = false;      // the source has given all it has
bool firstStretch = false;  // the stretch read for detection is still to be handed over
uint64_t sourceBytes = 0;
DecodeState decoding;

// Transcoded text. A piece of the source is small enough for its codes to fit.
alignas(64) uint8_t textBuffer[TextStretchSize + TextStretchSlack];
constexpr size_t Piece = (TextStretchSize - 16) / MostCodesPerByte;

}  // namespace

void BeginSourceText(DosFile& source, TextEncoding requested, TextReading& reading) {
    size_t n = ReadBytes(source, raw, TextStretchSize);
    sourceBytes = n;
    rawBegin = raw;
    rawEnd = raw + n;
    rawEnded = n == 0;
    firstStretch = true;
    reading.encoding = requested == TextEncoding::Detect ? DetectTextEncoding(raw, n) : requested;
    reading.standIns = 0;
    decoding = DecodeState{};
}

TextStretch NextTextStretch(DosFile& source, TextReading& reading) {
    if (reading.encoding == TextEncoding::Cp437) {
        if (!firstStretch) {
            rawEnd = raw + ReadBytes(source, raw, TextStretchSize);
            sourceBytes += (size_t)(rawEnd - raw);
        }
        firstStretch = false;
        return TextStretch{raw, (size_t)(rawEnd - raw), sourceBytes};
    }
    for (;;) {
        size_t left = (size_t)(rawEnd - rawBegin);
        if (!rawEnded && left <= Carry) {
            memmove(raw - left, rawBegin, left);
            size_t n = ReadBytes(source, raw, TextStretchSize);
            if (source.error) return TextStretch{textBuffer, 0, sourceBytes};
            sourceBytes += n;
            rawBegin = raw - left;
            rawEnd = raw + n;
            rawEnded = n == 0;
            left = (size_t)(rawEnd - rawBegin);
        }
        if (left == 0) return TextStretch{textBuffer, 0, sourceBytes};
        size_t piece = left < Piece ? left : Piece;
        size_t consumed = 0;
        size_t made = DecodeToCp437(reading.encoding, rawBegin, piece, rawEnded && piece == left, textBuffer,
                                    consumed, decoding);
        reading.standIns = decoding.standIns;
        rawBegin += consumed;
        if (made) return TextStretch{textBuffer, made, sourceBytes};
    }
}
