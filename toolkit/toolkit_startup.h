// The start-up both programs run before their own code: console, mouse
// detection, window stack buffers and entry 0, mouse set-up.
#pragma once
#include <stdint.h>

// Hands the heap its arena first, then brings the toolkit up.
void ToolkitStart(void* heapArena, uint32_t heapSize);
