#include "text_output.h"

#include "block_format.h"
#include "platform/exit_path.h"
#include "platform/syscalls.h"
#include "platform/terminal_output.h"

namespace {

constexpr uint8_t Tab = 9, LineFeed = 10, CarriageReturn = 13;
// The document is read a quarter of the chunk at a time into its start, and
// its text made in the rest: a byte becomes at most three bytes of UTF-8,
// written as four.
constexpr unsigned PieceBytes = ChunkSize / 4;
uint8_t* const Piece = Chunk;
uint8_t* const Text = Chunk + PieceBytes;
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
        // A CR that ends a whole chunk waits for the next, which may begin with its LF.
        long used = got == PieceBytes && Piece[got - 1] == CarriageReturn ? got - 1 : got;
        uint8_t* p = Text;
        for (long i = 0; i < used; ++i) {
            uint8_t b = Piece[i];
            if (b == CarriageReturn && Piece[i + 1] == LineFeed && i + 1 < got) {
                *p++ = LineFeed;
                ++i;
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
