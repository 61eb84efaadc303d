/*
 * Brings up the toolkit's parts in one fixed sequence.
 */
#include "toolkit/toolkit_startup.h"

#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "platform/core/exit_path.h"
#include "platform/core/heap.h"
#include "toolkit/window_stack.h"

void ToolkitStart(void* heapArena, uint32_t heapSize) {
    ExitPathStart();
    HeapStart(heapArena, heapSize);
    ConsoleStart();
    DetectMouse();
    // Allocates its save buffer and window table with HeapGet, so HeapStart must have run.
    WindowStackStart();
    InitMouse();
}
