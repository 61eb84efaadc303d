// The Viewer's state (viewer_state.h), defined in the order of its header.
#include "viewer/viewer_state.h"

ViewerState Viewer;
alignas(16) uint16_t RowBuffer[BufferRows][RowCells];
alignas(16) uint8_t Chunk[ChunkSize + ChunkSlack];
uint64_t KnownStarts[StartCount];
uint64_t BlockRowsToEnd[BlockRows];
Bytes16 SearchTests[3][2];
uint8_t FoldedCharacter[256];
uint8_t FoldedGlyph[256];
uint8_t GlyphUtf8[PairedCr + 1][4];
alignas(16) uint8_t HeapArena[48 * 1024];
