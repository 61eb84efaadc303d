// The sizes of the Viewer's buffers that the system's memory decides
// (viewer_state.h), on Linux: a chunk of 128 KiB, and 4096 block starts
// (32 KB).
#pragma once

inline constexpr unsigned ChunkSize = 128 * 1024;
inline constexpr unsigned StartCount = 4096;
