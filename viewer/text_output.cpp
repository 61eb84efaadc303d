#include "text_output.h"

#include "block_format.h"
#include "platform/byte_vectors.h"
#include "platform/exit_path.h"
#include "platform/syscalls.h"
#include "platform/terminal_output.h"

namespace {

constexpr uint8_t Tab = 9, LineFeed = 10, CarriageReturn = 13;
// The document is read into the first half of the chunk and its text made
// in the second, written whenever it is nearly full. Sixteen bytes apart: a
// run of plain bytes is looked at sixteen at a time, up to a zero after the
// bytes read. A step stores at most twenty bytes (sixteen of a run, or four
// for a byte's UTF-8) and keeps at most nineteen.
constexpr unsigned PieceBytes = ChunkSize / 2;
uint8_t* const Piece = Chunk;
uint8_t* const Text = Chunk + PieceBytes + 16;
uint8_t* const TextFull = Chunk + ChunkSize + ChunkSlack - 20;
uint8_t Utf8[256][4];              // each byte's glyph in UTF-8 (a tab stays a tab)
uint8_t Length[256];               // how many of its four bytes count

long Pread(void* to, unsigned long n, uint64_t offset) { return sys::Pread(OwnFile, to, n, (long)offset); }

void WriteAll(const uint8_t* p, const uint8_t* end) {
    while (p < end) {
        long n = sys::Write(1, p, (unsigned long)(end - p));
        if (n == -sys::kEINTR) continue;
        if (n < 0) ExitProgram(n != -sys::kEPIPE);  // a closed pipe: the reader has all it wanted
        p += n;
    }
}

}  // namespace

void WriteDocumentText() {
    // A closed pipe is an ordinary end here: the write reports it.
    sys::IgnoreSignal(sys::kSIGPIPE);

    // The UTF-8 of every byte's glyph, four bytes of room each, and its length.
    for (unsigned b = 0; b < 256; ++b)
        Length[b] = (uint8_t)(PutCellGlyph(Utf8[b], CellGlyph((uint8_t)b), ColourMode::Palette) - Utf8[b]);
    Utf8[Tab][0] = Tab;
    Length[Tab] = 1;

    uint64_t offset = DocumentOffset;
    for (long got; (got = Pread(Piece, PieceBytes, offset)) > 0;) {
        // A CR that ends a read waits for the next, which may begin with its LF
        // (or read it alone at the document's end).
        long used = got > 1 && Piece[got - 1] == CarriageReturn ? got - 1 : got;
        // A zero after the bytes in use ends the last run of plain bytes
        // and is no LF for a CR before it.
        const uint8_t *q = Piece, *end = Piece + used;
        Piece[used] = 0;
        uint8_t* p = Text;
        for (;;) {
            if (p >= TextFull) {
                WriteAll(Text, p);
                p = Text;
            }
            // Printable ASCII (32 to 126) is its own UTF-8: with one added,
            // those bytes and no others are above 32 as signed bytes.
            Bytes16 v;
            __builtin_memcpy(&v, q, 16);
            unsigned plain = ByteMask((Bytes16)((SignedBytes16)((UnsignedBytes16)v + 1) > 32));
            unsigned run = (unsigned)__builtin_ctz(~plain);
            __builtin_memcpy(p, &v, 16);
            p += run;
            q += run;
            if (q == end) break;
            uint8_t b = *q++;
            if (b == CarriageReturn && *q == LineFeed) {
                *p++ = LineFeed;
                ++q;
                continue;
            }
            __builtin_memcpy(p, Utf8[b], 4);
            p += Length[b];
        }
        WriteAll(Text, p);
        offset += (uint64_t)used;
    }
    ExitProgram(0);
}
