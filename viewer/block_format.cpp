#include "viewer/block_format.h"

#include "byte_mask.h"
#include "viewer/file_layout.h"
#include "viewer/viewer_state.h"
#include "platform/core/control_bytes.h"
#include "platform/core/exit_path.h"
#include "platform/core/system_files.h"
#include "platform/core/video_adapter.h"

namespace {

// The number of bytes from p on, at most n, before the first tab or CR: the
// bytes that are one cell each. Looks at 16 bytes at a time, so it may read
// up to 15 bytes past n.
unsigned PlainRun(const uint8_t* p, unsigned n) {
    for (unsigned k = 0; k < n; k += 16) {
        Bytes16 v;
        __builtin_memcpy(&v, p + k, 16);
        unsigned stops = ByteMask((v == CarriageReturn) | (v == Tab));
        if (stops) {
            k += (unsigned)__builtin_ctz(stops);
            return k < n ? k : n;
        }
    }
    return n;
}

// Makes the cells of one row from its bytes, which hold no line end.
void RenderRow(const uint8_t* bytes, unsigned count, uint16_t* cells) {
    uint16_t colour = (uint16_t)(Viewer.TextColour << 8);
    unsigned column = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (bytes[i] == Tab) {
            // Blanks up to the next column that is a multiple of 8.
            do cells[column] = colour | ' ';
            while (++column & 7);
        } else {
            cells[column++] = colour | CellGlyph(bytes[i]);
        }
    }
    while (column < RowCells) cells[column++] = colour | ' ';
}

// Makes the rows of a block from its bytes: into cells, 80 to a row, when
// cells is given, or only counting them. A row ends at a line end (CR LF), at
// the end of the bytes, or after 80 columns, where a CR LF that follows at
// once is taken as the row's line end. Gives the rows; used tells the bytes
// they took.
int LayOutRows(const uint8_t* bytes, unsigned got, uint16_t* cells, unsigned& used, int most = BlockRows) {
    unsigned pos = 0;
    int rows = 0;
    while (pos < got && rows < most) {
        unsigned start = pos, end, column = 0;
        for (;;) {
            unsigned room = RowCells - column, left = got - pos;
            unsigned run = PlainRun(bytes + pos, room < left ? room : left);
            pos += run;
            column += run;
            end = pos;
            if (pos < got && column < RowCells) {
                // A tab, or a CR: the line's end with an LF after it, else a cell.
                if (bytes[pos++] == CarriageReturn) {
                    if (pos < got && bytes[pos] == LineFeed) {
                        ++pos;
                        break;
                    }
                    ++column;
                } else {
                    column = (column | 7) + 1;
                }
                end = pos;
            }
            if (pos >= got) break;
            if (column >= RowCells) {
                if (pos + 2 <= got && bytes[pos] == CarriageReturn && bytes[pos + 1] == LineFeed) pos += 2;
                break;
            }
        }
        if (cells) {
            RenderRow(bytes + start, end - start, cells);
            cells += RowCells;
        }
        ++rows;
    }
    used = pos;
    return rows;
}

}  // namespace

uint8_t CellGlyph(uint8_t b) {
    // Bytes that are shown as another character; every other byte is its own glyph.
    static constexpr uint8_t Shown[] = {0x00, Bell, Backspace, LineFeed, CarriageReturn, CtrlZ, 0xFF};
    static constexpr uint8_t ShownAs[] = {0x40, 0x0D, 0x1B, 0x1F, 0x11, 0xFE, 0x16};
    if (b > CtrlZ && b != 0xFF) return b;
    for (unsigned i = 0; i < sizeof Shown; ++i)
        if (b == Shown[i]) return ShownAs[i];
    return b;
}

void ResetBlocks(uint64_t fileEnd) {
    for (uint16_t* cell = RowBuffer[0]; cell != (uint16_t*)(RowBuffer + BufferRows); ++cell) *cell = BlankCell;
    Viewer.FileEnd = fileEnd;
    Viewer.ChunkBytes = 0;
    KnownStarts[0] = Viewer.FrontOffset = DocumentOffset;
    Viewer.FrontBlock = 0;
    Viewer.StartStride = 1;
    Viewer.FrontIsLast = false;
    Viewer.EndPending = false;
}

const uint8_t* ReadChunk(uint64_t offset) {
    long got = ReadOwnFile(Chunk, ChunkSize, offset);
    Viewer.ChunkStart = offset;
    Viewer.ChunkBytes = got < 0 ? 0 : (unsigned)got;
    return Chunk;
}

namespace {

// The bytes of the block at offset, through the chunk: as many as a block
// may use (FileBufferSize), fewer only where the file ends. The chunk is
// read again from offset when it does not hold them.
const uint8_t* BlockBytes(uint64_t offset, unsigned& got) {
    uint64_t left = Viewer.ChunkStart + Viewer.ChunkBytes - offset;
    if (offset - Viewer.ChunkStart > Viewer.ChunkBytes || (left < FileBufferSize && offset + left < Viewer.FileEnd)) {
        ReadChunk(offset);
        left = Viewer.ChunkBytes;
    }
    got = left < FileBufferSize ? (unsigned)left : FileBufferSize;
    return Chunk + (offset - Viewer.ChunkStart);
}

// The rows of the block at offset (LayOutRows), into cells or counted.
int LayOutBlockAt(uint64_t offset, uint16_t* cells, unsigned& used) {
    unsigned got;
    const uint8_t* bytes = BlockBytes(offset, got);
    return LayOutRows(bytes, got, cells, used);
}

// Counts the rows from the row start `from` up to the row start `to`, at
// most `most` of them, and moves from on past them. Gives the rows.
uint64_t CountRowsUpTo(uint64_t& from, uint64_t to, uint64_t most) {
    uint64_t rows = 0;
    while (rows < most && from < to) {
        unsigned got, used;
        const uint8_t* bytes = BlockBytes(from, got);
        if (got > to - from) got = (unsigned)(to - from);
        uint64_t left = most - rows;
        rows += (uint64_t)LayOutRows(bytes, got, nullptr, used, left < BlockRows ? (int)left : BlockRows);
        if (!used) break;  // the file could not be read
        from += used;
    }
    return rows;
}

// Walks from the kept start before block `block` on (at most StartStride - 1
// blocks before it, or before the front), block by block, up to
// that block, the block that holds the byte at offset, or the last block,
// whichever comes first; gives where it starts, and the block in
// WalkedBlock. A walk past the front moves the front on and keeps the start
// of every StartStride-th block; a full table keeps every other start and
// doubles the stride, so that it never grows.
uint64_t WalkTo(unsigned long block, uint64_t offset) {
    unsigned long k = (block < Viewer.FrontBlock ? block : Viewer.FrontBlock) / Viewer.StartStride;
    while (KnownStarts[k] > offset) --k;
    uint64_t start = KnownStarts[k];
    Viewer.WalkedBlock = k * Viewer.StartStride;
    uint64_t data = 0;  // where the file holds data again, as last asked
    for (; Viewer.WalkedBlock < block; ++Viewer.WalkedBlock) {
        // A block that begins with a zero byte (in the chunk, which mostly
        // holds it) may lie in a hole of a sparse file; a block wholly in one
        // (zero bytes, shown as @, no line end) is 100 rows of 80 of them,
        // counted unread. No data after a hole is the file's end.
        if (data < start + FileBufferSize && !Chunk[(start - Viewer.ChunkStart) % ChunkSize]) {
            data = (uint64_t)OwnFileDataFrom(start);
            if (data > Viewer.FileEnd) data = Viewer.FileEnd;
        }
        uint64_t end = start + BlockRows * RowCells;
        if (data < start + FileBufferSize) {
            end = start;
            if ((Viewer.LastRows = CountRowsUpTo(end, Viewer.FileEnd, BlockRows)) < BlockRows) {
                Viewer.FrontIsLast = true;  // the first block with fewer rows, at the front
                break;
            }
        }
        if (end > offset) break;
        start = end;
        unsigned long next = Viewer.WalkedBlock + 1;
        if (next <= Viewer.FrontBlock) continue;
        Viewer.FrontBlock = next;
        Viewer.FrontOffset = start;
        if (next % Viewer.StartStride) continue;
        if (next / Viewer.StartStride == StartCount) {
            for (unsigned i = 0; i < StartCount / 2; ++i) KnownStarts[i] = KnownStarts[2 * i];
            Viewer.StartStride *= 2;
        }
        KnownStarts[next / Viewer.StartStride] = start;
    }
    return start;
}

}  // namespace

void MeasureToEnd() { WalkTo(UnknownBlock, ~0ull); }

uint64_t BlockOffset(unsigned long block) { return WalkTo(block, ~0ull); }

unsigned long BlockHolding(uint64_t offset) {
    WalkTo(UnknownBlock, offset);
    return Viewer.WalkedBlock;
}

namespace {

// The last line start at or before x, within `reach` bytes before it: the
// byte after a CR LF, or the document's start; 0 where none is that near (a
// longer line, or a hole of a sparse file, which holds no line end). Going
// back, the chunk is read from the last multiple of half its size, so that
// it also holds the rows from the line start on.
uint64_t LineStart(uint64_t x, uint64_t reach) {
    for (uint64_t q = x - 1; q-- > DocumentOffset;) {
        if (x - q > reach) return 0;
        if (q < Viewer.ChunkStart || q + 2 > Viewer.ChunkStart + Viewer.ChunkBytes)
            ReadChunk(q & ~(uint64_t)(ChunkSize / 2 - 1));
        const uint8_t* at = Chunk + (q - Viewer.ChunkStart);
        if (at[0] == CarriageReturn && at[1] == LineFeed) return q + 2;
    }
    return DocumentOffset;
}

// Where the 100 rows before the row start `end` begin, a block's bytes or
// more after the document's start, read back as far as the line runs
// (RowsBeforeNear tells whether that is near). A row takes at most 82
// bytes: from the start of the line that holds the byte 8200 bytes before
// end, the rows up to end are 100 or more; counted, and the ones too many
// passed.
uint64_t RowsBefore(uint64_t end) {
    uint64_t from = LineStart(end - FileBufferSize, ~0ull), at = from;
    uint64_t rows = CountRowsUpTo(at, end, ~0ull);
    CountRowsUpTo(from, end, rows - BlockRows);
    return from;
}

}  // namespace

bool RowsBeforeNear(uint64_t end) {
    return end >= DocumentOffset + FileBufferSize && LineStart(end - FileBufferSize, LineBackLimit);
}

void FormatBlock(int firstRow) {
    uint64_t start, *from = &start;
    if (!Viewer.EndPending) {
        start = BlockOffset(Viewer.CurrentBlock + (firstRow != 0));
    } else if (firstRow) {
        // The halves hold rows from the file's end on: the next 100 rows
        // after the buffer, or the 100 before it.
        Viewer.HalfStart[0] = Viewer.HalfStart[1];
        Viewer.HalfStart[1] = Viewer.BufferEnd;
        Viewer.EndRows -= BlockRows;
        from = &Viewer.BufferEnd;
    } else {
        Viewer.BufferEnd = Viewer.HalfStart[1];
        Viewer.HalfStart[1] = Viewer.HalfStart[0];
        Viewer.EndRows += BlockRows;
        start = Viewer.HalfStart[0] = RowsBefore(Viewer.HalfStart[1]);
    }
    unsigned used;
    Viewer.RowsInBuffer = LayOutBlockAt(*from, RowBuffer[firstRow], used);
    *from += used;
}
