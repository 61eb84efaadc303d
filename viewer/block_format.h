// The document as the Viewer holds it. The text stays in the own file; it is
// read in blocks, each the stretch of bytes that makes one run of at most 100
// screen rows, and two consecutive blocks at a time are kept formatted into
// ready-made screen cells in the RowBuffer.
#pragma once
#include <stdint.h>

#include "viewer/file_layout.h"

inline constexpr int BlockRows = 100;
inline constexpr int BufferRows = 2 * BlockRows;
inline constexpr int RowCells = 80;
// The most bytes 100 rows can take: 80 characters and a CR LF each. A block
// that reads this many bytes always makes 100 rows, so a block with fewer
// rows is the document's last.
inline constexpr unsigned FileBufferSize = BlockRows * (RowCells + 2);
// Bytes read beyond a block's own, for a search term running on into the next.
inline constexpr unsigned FileLookAhead = 80;

// Where a block lies in the own file. A block is read again with exactly the
// bytes that made it, so it gives the same rows every time.
struct BlockEntry {
    uint64_t Offset : 48;  // file offset of the block's first byte
    uint64_t Length : 16;  // number of bytes to read for the block
};

// Rows 0 to 99 hold block CurrentBlock, rows 100 to 199 block CurrentBlock + 1.
// A cell is the character in the low byte and its attribute in the high byte.
extern uint16_t RowBuffer[BufferRows][RowCells];
// The bytes of the block read last, and those behind it: BytesRead in all.
extern uint8_t FileBuffer[];
extern unsigned BytesRead;
extern unsigned long CurrentBlock;
// Buffer rows from row 0 on that hold document rows; 200 when both halves
// are full and more of the document may follow.
extern int RowsInBuffer;
extern int OwnFile;         // the own file, open for reading
extern uint8_t TextColour;  // the attribute of every document cell

// The character a byte of the document is shown as (a tab or a CR before an
// LF aside).
uint8_t CellGlyph(uint8_t b);
// Every RowBuffer cell a blank of attribute 07h; a fresh BlockTable, whose
// entries hold Offset 0 and Length FileBufferSize until their blocks are read.
void ResetBlocks();
// The table entry of a block. The table grows as the reader goes: there is
// no limit on the number of blocks.
BlockEntry& Block(unsigned long index);
// Formats the block that belongs in the half starting at firstRow (0 or 100)
// from the file into the RowBuffer. Sets RowsInBuffer to the rows it made
// (0 to 100) and updates the table entries of this block and the next.
void FormatBlock(int firstRow);
// The same for a block that does not enter the buffer: only its rows are
// counted and the table entries updated. Gives the number of rows.
int MeasureBlock(unsigned long index);
