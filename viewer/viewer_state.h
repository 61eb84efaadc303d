// What the Viewer knows, in one place: every variable of the Viewer program,
// grouped by concern, each group headed by the modules that change it. The
// modules read and write them directly, in the procedural style of the DOS
// program; no other module changes a group.
//
// The single values live in one record, Viewer; the buffers and tables are
// arrays of their own, below it. A field of a record is reached from the
// record's address plus its offset, an array from its own address: on
// aarch64 the tables inside the record made the packed image 100 bytes
// larger, since the varied offsets of the accesses pack worse than the same
// address written each time. The order of the record's groups is the one
// that packed smallest on both machines of the orders measured (they differ
// by up to 24 bytes).
//
// All of it is zero when the program starts (nothing here has an initial
// value, so none of it takes a byte of the image), and LoadDocument sets what
// the run needs before it is used. A test that runs the Viewer again finds
// the last run's values until the new run sets them.
#pragma once
#include <stdint.h>

#include "byte_mask.h"
#include "platform/core/control_bytes.h"
#include "platform/core/counted_string.h"

// The sizes of the buffers and tables.
inline constexpr int BlockRows = 100;  // a block of the document makes at most this many rows
inline constexpr int BufferRows = 2 * BlockRows;
inline constexpr int RowCells = 80;
// What the system's memory decides, from viewer_memory.h of the system's
// folder (found on the include path): ChunkSize, the chunk through which the
// document is read, in big reads, each byte once where the reader walks on;
// StartCount, the entries of the table of the starts of every
// StartStride-th block that has been measured, which never grows, whatever
// the document's size.
#include "viewer_memory.h"
// Room behind the chunk's bytes, for scans that read up to this many bytes
// past them.
inline constexpr unsigned ChunkSlack = 128;
// The entry of the glyph table (GlyphUtf8) for the CR of a CR LF, behind
// the 256 bytes.
inline constexpr unsigned PairedCr = 256 + CarriageReturn;

struct ViewerState {
    // The buffered rows (RowBuffer, below): formatted by block_format.cpp,
    // moved by navigation.cpp. Rows 0 to 99 hold block CurrentBlock, rows
    // 100 to 199 block CurrentBlock + 1. While EndPending, when the blocks
    // are not counted, a number beyond every block's (less one for each
    // block's move up), so that the moves up go on laying out rows and the
    // measuring formats both halves afresh.
    unsigned long CurrentBlock;
    // Buffer rows from row 0 on that hold document rows; 200 when both
    // halves are full and more of the document may follow.
    int RowsInBuffer;
    // Since an End from afar the buffer's rows are laid out from the file's
    // end, not in blocks counted from the start, which are not measured: the
    // halves hold 100 rows each all the same, but where the blocks' edges lie
    // is not known (BlockRowsToEnd keeps where they would be). No row in the
    // buffer is marked meanwhile; the start of the document, a search from
    // the view or a test measures the blocks (SettleEnd) and ends it.
    bool EndPending;

    // The page: fitted to the terminal by page_layout.cpp, moved by
    // navigation.cpp and the search.
    // The rows of the page: 23 in the 25-row page, 22 to 100 as the
    // terminal's height gives them.
    int PageRows;
    // The RowBuffer row shown on screen row 2. Always 0 ≤ TopRow, and
    // TopRow + PageRows ≤ RowsInBuffer whenever RowsInBuffer ≥ PageRows
    // (otherwise 0).
    int TopRow;

    // The search: search.cpp.
    CountedString<67> SearchTerm;  // the term, folded to upper case; empty until the first F7
    // The term's first word: its characters up to the first blank. A hit's
    // cells for them are consecutive cells that are no blanks, made by
    // consecutive bytes of the document, or by bytes with one CR LF between
    // them where a row of 80 columns ended.
    unsigned WordLength;
    unsigned Place[3];    // 0, the second character's place in the word, the last one's
    bool HolesHoldNoHit;  // the word has no character that a zero byte shows as

    // The reading of the own file: block_format.cpp.
    // The file's bytes from ChunkStart on, ChunkBytes of them, are in Chunk.
    uint64_t ChunkStart;
    unsigned ChunkBytes;
    // What is known of the blocks: every block before FrontBlock has been
    // measured once (FrontBlock starts at FrontOffset); FrontIsLast tells
    // that FrontBlock is the document's last block (the first with fewer than
    // 100 rows), once a walk has reached it. Nothing is measured twice from
    // the start: a block between two kept starts (KnownStarts) is found
    // again from the one before it.
    unsigned long FrontBlock;
    bool FrontIsLast;
    uint64_t FrontOffset;
    unsigned long StartStride;  // KnownStarts holds the start of every StartStride-th block
    unsigned long WalkedBlock;  // the block where the last walk stopped
    uint64_t LastRows;          // the rows of the last block a walk laid out

    // The own file: LoadDocument (viewer_start.cpp).
    const char* OwnFile;         // the file to read instead of the running program's own
                                 // (a UTF-8 path): tests set it, the real program leaves it null
    CountedString<79> FileName;  // name and extension of the own file, as the status bar shows them
    uint8_t TextColour;          // the attribute of every document cell
    uint8_t HelpLineColour;      // the attribute of the status bar and the key line on a colour
                                 // adapter (page_layout.h: BarColour)
    uint64_t FileEnd;            // the own file's size (set by ResetBlocks)

    // The rows from the file's end, while EndPending: block_format.cpp and
    // navigation.cpp. Where buffer rows 0 and 100 begin, where the buffer's
    // last row ends, and the rows from row 0 to the document's end.
    uint64_t HalfStart[2];
    uint64_t BufferEnd;
    uint64_t EndRows;
};

extern ViewerState Viewer;

// The buffered rows: a cell is the character in the low byte and its
// attribute in the high byte. Search hits are marked in these cells. (This
// buffer and the chunk are copied and scanned 16 bytes at a time.)
alignas(16) extern uint16_t RowBuffer[BufferRows][RowCells];

// The own file's bytes from Viewer.ChunkStart on, with room for reading up
// to ChunkSlack bytes past them. When the document goes out as text,
// text_output.cpp reads and converts it in this room.
alignas(16) extern uint8_t Chunk[ChunkSize + ChunkSlack];

// The starts of every Viewer.StartStride-th block up to the front, in a
// table that never grows: a full table keeps every other start and doubles
// the stride (block_format.cpp).
extern uint64_t KnownStarts[StartCount];

// While Viewer.EndPending, for each count of rows that the document's last
// block may have (0 to 99): the rows from the first row of the buffer that a
// walk through every block would hold, to the document's end. The moves keep
// each as such a walk would (navigation.cpp); once the document's rows are
// counted, the one of the true count is the buffer's place.
extern uint64_t BlockRowsToEnd[BlockRows];

// The search's tests of the word's first, second and last character (at
// Viewer.Place; the first again where the word is shorter), 16 bytes at a
// time, Mask and Value: a byte shown as the character passes when
// (byte | Mask) == Value, Mask holding the bits in which the bytes shown as
// it differ. A character is shown by at most two bytes (its upper and lower
// case, or a control byte and its glyph): A and a are one bit apart, and
// exactly these two pass; where more bits differ, some bytes between pass
// too. German text has "e" in most words and "ei" in most rows; with the
// last character far fewer places pass.
extern Bytes16 SearchTests[3][2];
extern uint8_t FoldedCharacter[256];  // every character folded (search.cpp)
extern uint8_t FoldedGlyph[256];      // the character each byte is shown as, folded (search.cpp)

// Each byte's glyph in UTF-8 (a tab stays a tab), at most three bytes, and
// in the fourth how many count; then, at PairedCr, the CR of a CR LF, which
// makes nothing (its LF is copied as it is). text_output.cpp.
extern uint8_t GlyphUtf8[PairedCr + 1][4];

// The heap that ViewerMain (viewer_start.cpp) hands to the toolkit: the
// window stack's buffers, the start-up screen and the search prompt's
// snapshot.
alignas(16) extern uint8_t HeapArena[48 * 1024];
