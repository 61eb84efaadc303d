#include "viewer/text_output.h"

#include "viewer/block_format.h"
#include "viewer/file_layout.h"
#include "viewer/viewer_state.h"
#include "platform/core/byte_vectors.h"
#include "platform/core/control_bytes.h"
#include "platform/core/exit_path.h"
#include "platform/core/system_files.h"
#include "platform/terminal/terminal_output.h"

namespace {

// The document is read into the first half of the chunk, after a zero that
// is no CR for an LF at its start, and its text made in the second half,
// written whenever it is nearly full. A block of 64 bytes is looked at
// whole, also the last, and after each byte that changes the block's rest
// is copied 64 bytes at a time: up to 127 bytes read past the bytes in use,
// 192 bytes made of a block and up to 64 stored past them.
uint8_t* const Piece = Chunk + 16;
uint8_t* const Text = Piece + TextReadBytes + 128;
uint8_t* const TextFull = Chunk + ChunkSize + ChunkSlack - 256;
constexpr Bytes16 Blanks = Bytes16{} + ' ';

// A closed pipe ends the run as a success: the reader has all it wanted.
void WriteAll(const uint8_t* p, const uint8_t* end) {
    long result = WriteStandardOutput(p, (unsigned long)(end - p));
    if (result) ExitProgram(result < 0);
}

}  // namespace

// Kept apart from LoadDocument, its one caller: the packed images are
// smaller so.
__attribute__((noinline)) void WriteDocumentText() {
    PrepareStandardOutput();

    for (unsigned b = 0; b < 256; ++b) {
        uint8_t* glyph = GlyphUtf8[b];
        glyph[3] = (uint8_t)(PutCellGlyph(glyph, CellGlyph((uint8_t)b), ColourMode::Palette) - glyph);
    }
    GlyphUtf8[Tab][0] = Tab;
    GlyphUtf8[Tab][3] = 1;
    Piece[-1] = 0;

    uint64_t offset = DocumentOffset;
    uint8_t* p = Text;
    long got;
    while ((got = ReadOwnFile(Piece, TextReadBytes, offset)) > 0) {
        // A CR that ends a read waits for the next, which may begin with its LF
        // (or read it alone at the document's end).
        long used = got > 1 && Piece[got - 1] == CarriageReturn ? got - 1 : got;
        uint8_t* end = Piece + used;
        // Blanks fill the last block: plain bytes, no LF for a CR before
        // them, and taken off the text again at the end.
        for (unsigned j = 0; j < 64; j += 16) __builtin_memcpy(end + j, &Blanks, 16);
        const uint8_t* block = Piece;
        for (; block < end; block += 64) {
            if (p >= TextFull) {
                WriteAll(Text, p);
                p = Text;
            }
            // The block goes out as it is; printable ASCII (32 to 126) is
            // its own UTF-8 (with one added, those bytes and no others are
            // above 32 as signed bytes), and so is the LF of a CR LF, whose
            // CR makes nothing. Only the other bytes change the block.
            uint64_t plain = 0;
            for (unsigned j = 0; j < 64; j += 16) {
                Bytes16 v, before;
                __builtin_memcpy(&v, block + j, 16);
                __builtin_memcpy(&before, block + j - 1, 16);
                __builtin_memcpy(p + j, &v, 16);
                SignedBytes16 same = ((SignedBytes16)((UnsignedBytes16)v + 1) > 32) | ((v == LineFeed) & (before == CarriageReturn));
                plain |= (uint64_t)ByteMask((Bytes16)same) << j;
            }
            unsigned at = 0;
            for (uint64_t other = ~plain; other; other &= other - 1) {
                unsigned k = (unsigned)__builtin_ctzll(other);
                p += k - at;
                const uint8_t* s = block + k;
                // Without a branch: whether a byte is a CR or another is as
                // good as random in running text.
                unsigned b = *s | ((*s == CarriageReturn) & (s[1] == LineFeed)) << 8;
                __builtin_memcpy(p, GlyphUtf8[b], 4);
                p += GlyphUtf8[b][3];
                at = k + 1;
                for (unsigned j = 0; j < 64; j += 16) __builtin_memcpy(p + j, s + 1 + j, 16);
            }
            p += 64 - at;
        }
        p -= block - end;
        offset += (uint64_t)used;
    }
    WriteAll(Text, p);
    // A read that failed (a disk error) cut the text short: no success.
    ExitProgram(got != 0);
}
