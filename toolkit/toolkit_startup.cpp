/*
 * Starts the toolkit's layers in order: DetectMouse needs the driver ConsoleStart sets up,
 * InitMouse needs DetectMouse's result.
 */
#include "toolkit_startup.h"

#include "console.h"
#include "input_helpers.h"
#include "platform/exit_path.h"
#include "platform/heap.h"
#include "window_stack.h"

void ToolkitStart(void* heapArena, uint32_t heapSize) {
    ExitPathStart();
    HeapStart(heapArena, heapSize);
    ConsoleStart();
    DetectMouse();
    WindowStackStart();
    InitMouse();
}
