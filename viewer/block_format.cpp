#include "block_format.h"

#include "byte_mask.h"
#include "platform/exit_path.h"
#include "platform/pc_colours.h"
#include "platform/syscalls.h"
#include "platform/video_adapter.h"

uint16_t RowBuffer[BufferRows][RowCells];
uint8_t FileBuffer[FileBufferSize + FileLookAhead + 16];
unsigned BytesRead = 0;
unsigned long CurrentBlock = 0;
int RowsInBuffer = 0;
int OwnFile = -1;
uint8_t TextColour = ColourAttribute(LightGrey, Black);

namespace {

constexpr unsigned long TablePage = 4096;

BlockEntry* BlockTable = nullptr;
unsigned long TableBytes = 0;    // size of the table's mapping
unsigned long TableEntries = 0;  // entries given their start values so far

constexpr uint8_t Tab = 9, CarriageReturn = 13, LineFeed = 10;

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
    uint16_t colour = (uint16_t)(TextColour << 8);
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
int LayOutRows(const uint8_t* bytes, unsigned got, uint16_t* cells, unsigned& used) {
    unsigned pos = 0;
    int rows = 0;
    while (pos < got && rows < BlockRows) {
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

// Reads a block and lays it out; afterwards its entry holds the bytes it
// used and the next entry starts behind them. The bytes after the block's
// are read too (up to FileLookAhead of them), for the search.
int ReadBlock(unsigned long index, uint16_t* cells) {
    Block(index + 1);  // may move the table: take the entries afterwards
    BlockEntry& entry = BlockTable[index];
    long got = sys::Pread(OwnFile, FileBuffer, FileBufferSize + FileLookAhead, (long)entry.Offset);
    BytesRead = got < 0 ? 0 : (unsigned)got;
    unsigned used;
    int rows = LayOutRows(FileBuffer, BytesRead < entry.Length ? BytesRead : entry.Length, cells, used);
    entry.Length = used;
    BlockTable[index + 1].Offset = entry.Offset + used;
    return rows;
}

}  // namespace

uint8_t CellGlyph(uint8_t b) {
    // Bytes that are shown as another character; every other byte is its own glyph.
    static constexpr uint8_t Shown[] = {0x00, 0x07, 0x08, 0x0A, 0x0D, 0x1A, 0xFF};
    static constexpr uint8_t ShownAs[] = {0x40, 0x0D, 0x1B, 0x1F, 0x11, 0xFE, 0x16};
    if (b > 0x1A && b != 0xFF) return b;
    for (unsigned i = 0; i < sizeof Shown; ++i)
        if (b == Shown[i]) return ShownAs[i];
    return b;
}

void ResetBlocks() {
    for (uint16_t* cell = RowBuffer[0]; cell != (uint16_t*)(RowBuffer + BufferRows); ++cell) *cell = BlankCell;
    TableEntries = 0;
}

BlockEntry& Block(unsigned long index) {
    if (index >= TableEntries) {
        unsigned long needed = (index + 1) * sizeof(BlockEntry);
        if (needed > TableBytes) {
            unsigned long bytes = TableBytes ? TableBytes : TablePage;
            while (bytes < needed) bytes *= 2;
            long table = BlockTable ? sys::Mremap(BlockTable, TableBytes, bytes, sys::kMREMAP_MAYMOVE)
                                    : sys::MapZeroed(bytes);
            if (sys::Failed(table)) HeapOverflowFault();
            BlockTable = (BlockEntry*)table;
            TableBytes = bytes;
        }
        while (TableEntries <= index) BlockTable[TableEntries++] = BlockEntry{0, FileBufferSize};
    }
    return BlockTable[index];
}

void FormatBlock(int firstRow) {
    RowsInBuffer = ReadBlock(CurrentBlock + (unsigned long)(firstRow / BlockRows), RowBuffer[firstRow]);
}

int MeasureBlock(unsigned long index) { return ReadBlock(index, nullptr); }
