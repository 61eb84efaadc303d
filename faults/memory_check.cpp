/*
 * Stops a module at its start when the heap has too little free space. CheckMemory returns only if
 * the threshold is met; otherwise ReportMemoryShortage measures again for its figures and leaves
 * through ExitProgram. Both measure through the MeasureFreeMemory pointer, so replacing it changes
 * the decision and the report alike.
 */
#include "faults/memory_check.h"

#include "platform/core/exit_path.h"
#include "platform/core/heap.h"
#include "platform/core/pc_colours.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"

FreeMemory HeapFreeMemory() { return FreeMemory{HeapFreeTotal(), HeapLargestFree()}; }

FreeMemory (*MeasureFreeMemory)() = HeapFreeMemory;

void CheckMemory(uint32_t threshold, StringRef moduleName) {
    // Compares the sum of all free pieces, not one block: two pieces of 40000 bytes pass a
    // threshold of 60000, though neither could hold a block of that size.
    if (MeasureFreeMemory().total >= threshold) return;
    ClearWindow();
    SetTextColour(White);
    SetBackColour(Black);
    ReportMemoryShortage(moduleName);
}

void ReportMemoryShortage(StringRef moduleName) {
    FreeMemory free = MeasureFreeMemory();
    SetColourTextMode();
    SetTextColour(White);
    SetBackColour(Black);
    EndLine();
    EndLine();
    WriteText("Run Time Error, Modul: "_cp);
    WriteText(moduleName);
    WriteText(" not enough memory to start program!"_cp);
    EndLine();
    WriteText("I can only access "_cp);
    WriteNumber((long)free.total);
    WriteText(" bytes from total "_cp);
    WriteNumber((long)free.largest);
    WriteText(" bytes. "_cp);
    EndLine();
    WriteText("Returned to DOS!"_cp);
    EndLine();
    // FaultExitHandler takes 3 as an orderly end, so no fault report follows this one.
    ExitProgram(3);
}
