// The document as the Viewer holds it. The text stays in the own file; it is
// read in blocks, each the stretch of bytes that makes one run of at most 100
// screen rows, and two consecutive blocks at a time are kept formatted into
// ready-made screen cells in the RowBuffer. The state it keeps, the buffer's
// and the reading's, and their sizes: viewer_state.h.
#pragma once
#include <stdint.h>

#include "viewer/viewer_state.h"

// The most bytes 100 rows can take: 80 characters and a CR LF each. A block
// that reads this many bytes always makes 100 rows, so a block with fewer
// rows is the document's last.
inline constexpr unsigned FileBufferSize = BlockRows * (RowCells + 2);
inline constexpr unsigned long UnknownBlock = ~0ul;  // a walk's target beyond every block

// The character a byte of the document is shown as (a tab or a CR before an
// LF aside).
uint8_t CellGlyph(uint8_t b);
// Every RowBuffer cell a blank of attribute 07h; nothing known of the blocks
// of a document that ends at fileEnd.
void ResetBlocks(uint64_t fileEnd);
// Reads the chunk from offset on; gives Chunk.
const uint8_t* ReadChunk(uint64_t offset);
// Where block `block` starts, measuring up to it from the nearest known
// start. No block after the last may be asked for.
uint64_t BlockOffset(unsigned long block);
// The block that holds the byte at offset (the last block for any byte
// behind it), measuring up to it.
unsigned long BlockHolding(uint64_t offset);
// Measures the blocks from the front on up to the last.
void MeasureToEnd();
// Formats the block that belongs in the half starting at firstRow (0 or 100)
// from the file into the RowBuffer. Sets RowsInBuffer to the rows it made
// (0 to 100).
void FormatBlock(int firstRow);
// Lays the document's last rows (at least pageRows of them) out into the
// RowBuffer from a line start near the file's end, so that they end in the
// second half (which may stay empty), the rows before them in the first.
// The front must lie more than pageRows * 82 bytes before the file's end.
// Gives the rows of the buffer that hold them, counted from row 0: 100 to
// 199, as for a buffer that holds the document's last block. Reads only the file's end,
// except where its last line runs back further without a line end: then the
// line is read back to its start or to the front.
int LayOutEnd(int pageRows);
