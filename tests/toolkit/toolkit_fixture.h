// Shared pieces of the toolkit tests: a heap arena and the start-up that every
// program run under the memory backend goes through, and a page pattern.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/memory_backend.h"
#include "tests/support/screen_rows.h"
#include "platform/core/video_adapter.h"
#include "toolkit/toolkit_startup.h"

inline void StartToolkit() {
    static uint8_t arena[64 * 1024];
    ToolkitStart(arena, sizeof arena);
}

// A page whose cells all differ from their neighbours in character and
// attribute, so that a misplaced or missing cell shows.
inline std::vector<uint16_t> PatternPage() {
    std::vector<uint16_t> cells(2000);
    for (int i = 0; i < 2000; ++i) cells[i] = (uint16_t)(((i * 7 + 0x13) & 0x7F) << 8 | (0x41 + i % 53));
    return cells;
}

// Every cell of the adapter memory, the rows past the page included.
inline std::vector<uint16_t> AllCells() { return std::vector<uint16_t>(VideoMemory, VideoMemory + AdapterCells); }
