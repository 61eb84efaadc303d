// The start-up memory check: a module that needs a certain amount of free
// heap memory for its work stops the program at once with a short report when
// it is not there, instead of failing later.
#pragma once
#include <stdint.h>
#include "platform/core/counted_string.h"

struct FreeMemory {
    uint32_t total;    // all free heap space, in bytes
    uint32_t largest;  // the biggest single free piece, in bytes
};

// The measure of free memory that the check and the report use. It starts as
// HeapFreeMemory; tests put in their own.
extern FreeMemory (*MeasureFreeMemory)();
// The heap's own figures (platform/heap.h).
FreeMemory HeapFreeMemory();

// Goes on when at least threshold bytes are free; otherwise clears the
// current text window, sets white on black and reports the shortage.
void CheckMemory(uint32_t threshold, StringRef moduleName);

// The plain-text shortage report naming the module; ends the program with 3
// without waiting for a key.
[[noreturn]] void ReportMemoryShortage(StringRef moduleName);
