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
// How far End and the moves up from it read back for the start of a line:
// a MiB (PgUp through a line of 1 MB took 4.3 ms at most). Before a longer
// line, or a hole of a sparse file, they measure the blocks instead, once,
// rather than read it back (for every block).
inline constexpr uint64_t LineBackLimit = 1 << 20;
// Whether the 100 rows before the row start `end` can be laid out back from
// there: the document's start lies a block's bytes (8200) or more before
// end, and a line starts within LineBackLimit before the byte 8200 before it.
bool RowsBeforeNear(uint64_t end);
// Formats the block that belongs in the half starting at firstRow (0 or 100)
// from the file into the RowBuffer. Sets RowsInBuffer to the rows it made
// (0 to 100). While EndPending: the 100 rows after the buffer's last into the
// second half, or the 100 before its first into the first half (which must
// begin a block's bytes or more after the document's start).
void FormatBlock(int firstRow);
