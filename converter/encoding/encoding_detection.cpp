#include "converter/encoding/encoding_detection.h"

#include "converter/encoding/utf8_lead.h"
#include "platform/core/byte_vectors.h"

namespace {

// The length of the valid UTF-8 sequence at p (at most `left` bytes are
// there), 0 when it is not valid, or -1 when it is valid as far as the bytes
// go but cut off by their end.
int SequenceLength(const uint8_t* p, size_t left) {
    Utf8Lead lead = Utf8LeadOf(p[0]);
    if (!lead.more) return 0;
    for (unsigned i = 1; i <= lead.more; ++i) {
        if (i >= left) return -1;
        uint8_t low = i == 1 ? lead.low : 0x80, high = i == 1 ? lead.high : 0xBF;
        if (p[i] < low || p[i] > high) return 0;
    }
    return (int)lead.more + 1;
}

// Valid UTF-8 with at least one multi-byte sequence.
bool ReadsAsUtf8(const uint8_t* bytes, size_t length) {
    bool multiByte = false;
    size_t i = 0;
    while (i < length) {
        if (length - i >= 16 && TopBits(Load16(bytes + i)) == 0) {
            i += 16;
            continue;
        }
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        int n = SequenceLength(bytes + i, length - i);
        if (n < 0) break;
        if (n == 0) return false;
        multiByte = true;
        i += (size_t)n;
    }
    return multiByte;
}

bool IsAsciiLetter(uint8_t c) { return (uint8_t)((c | 0x20) - 'a') < 26; }

// Letters of Windows-1252: À to ÿ without × and ÷, and Š Œ Ž š œ ž Ÿ.
bool IsWindows1252Letter(uint8_t c) {
    if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
    return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

// The Latin letters of code page 437: Ç to Ü, á to Ñ, and ß.
bool IsCp437Letter(uint8_t c) { return (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA5) || c == 0xE1; }

// Bytes that Windows-1252 leaves undefined; in code page 437 they are ü, ì,
// Å, É and ¥, and ü alone is in almost every German DOS text.
bool IsUndefinedInWindows1252(uint8_t c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

// Code page 437's lines, corners and shades, B0 to DF. In Windows-1252 they
// are ° ± ² ³ … ¿ and the capitals À to ß, which never stand three in a row
// in a text; a run of three or more is a line or a frame of DOS text.
bool IsBoxDrawing(uint8_t c) { return c >= 0xB0 && c <= 0xDF; }
constexpr unsigned BoxRun = 3;

// A high byte inside a word, between two letters of which one at least is
// ASCII, reads as a letter in one encoding or the other (or both, or
// neither): German, French and Spanish written on Windows give letters in
// Windows-1252 and mostly signs in code page 437 (ä is Σ, ö ÷, ü ⁿ, é Θ),
// while the umlauts of DOS text are quotes and signs in Windows-1252 (ä „,
// ö ”, ü undefined). Only letters between letters count: the signs that DOS
// text puts beside a single letter read as letters in Windows-1252 (° is ø
// in "25°C", µ is æ in "10µm"). Windows-1252 wins when it has more letters
// than code page 437 has letters and box-drawing runs together.
bool ReadsAsWindows1252(const uint8_t* bytes, size_t length) {
    unsigned long windowsVotes = 0, dosVotes = 0;
    unsigned boxRun = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = bytes[i];
        if (c < 0x80) {
            boxRun = 0;
            continue;
        }
        if (IsUndefinedInWindows1252(c)) return false;
        boxRun = IsBoxDrawing(c) ? boxRun + 1 : 0;
        if (boxRun == BoxRun)
            dosVotes += BoxRun;
        else if (boxRun > BoxRun)
            ++dosVotes;
        uint8_t before = i > 0 ? bytes[i - 1] : ' ', after = i + 1 < length ? bytes[i + 1] : ' ';
        if (!IsAsciiLetter(before) && !IsAsciiLetter(after)) continue;
        if (IsWindows1252Letter(c))
            windowsVotes += (IsAsciiLetter(before) || IsWindows1252Letter(before)) &&
                            (IsAsciiLetter(after) || IsWindows1252Letter(after));
        if (IsCp437Letter(c))
            dosVotes += (IsAsciiLetter(before) || IsCp437Letter(before)) && (IsAsciiLetter(after) || IsCp437Letter(after));
    }
    return windowsVotes > dosVotes;
}

}  // namespace

TextEncoding DetectTextEncoding(const uint8_t* bytes, size_t length) {
    if (length > DetectionPrefix) length = DetectionPrefix;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return TextEncoding::Utf8;
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return TextEncoding::Utf16Le;
    if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return TextEncoding::Utf16Be;
    if (ReadsAsUtf8(bytes, length)) return TextEncoding::Utf8;
    if (ReadsAsWindows1252(bytes, length)) return TextEncoding::Windows1252;
    return TextEncoding::Cp437;
}
