// The sizes of the Viewer's buffers that the system's memory decides
// (viewer_state.h), under DOS. The chunk of 32 KiB is what one DOS read takes
// at once (platform/dos/system_files.cpp). The 2048 block starts (16 KB)
// lie in the program's first 64 KiB with the code and the stack, as the
// code addresses the table's first entry with a 16-bit offset
// (viewer/dos/viewer.ld); with them a document of 4 GiB, 524,288 blocks of
// full lines, keeps the start of every 256th block, and a jump back reads
// at most 255 blocks (2 MB) again. With the row buffer, the cell memory and
// the heap the Viewer takes about 200 KB of conventional memory.
#pragma once

inline constexpr unsigned ChunkSize = 32 * 1024;
inline constexpr unsigned StartCount = 2048;
