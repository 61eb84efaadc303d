// The program heap: blocks taken from one arena that the program hands over at
// start. A block is given back with the size it was taken with. Exhaustion is
// the heap-overflow fault.
#pragma once
#include <stdint.h>

void HeapStart(void* arena, uint32_t size);
void* HeapGet(uint32_t size);
void HeapRelease(void* block, uint32_t size);

// Figures for the fault report and the memory check.
uint32_t HeapFreeTotal();
uint32_t HeapLargestFree();
uintptr_t HeapOrigin();
uintptr_t HeapTop();  // the end of the highest block in use
