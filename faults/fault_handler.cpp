#include "faults/fault_handler.h"

#include "platform/core/exit_path.h"
#include "platform/core/heap.h"
#include "platform/core/pc_colours.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"
#include "toolkit/string_utils.h"

extern "C" char __executable_start[];  // the linker's mark of the load address

namespace {

// What the exit-procedure slot held before the handler went in.
ExitProcedure previousExitProc = nullptr;

// Orderly ends: the program's own end codes, the break, and the window
// stack's stop for a too long window title, which has shown its own message
// and carries no fault address. A run-time fault always has an address.
bool OrderlyEnd() {
    if (ExitCode >= 0 && ExitCode <= 3) return true;
    if (ExitCode == 255) return true;
    return ExitCode == 4 && ErrorAddress == 0;
}

uintptr_t LoadAddress() { return (uintptr_t)__executable_start; }

// A data or code address as an offset from the load address, the frame in
// which the fault address is given too; 0 stays 0.
uintptr_t ImageOffset(uintptr_t address) {
    return address >= LoadAddress() ? address - LoadAddress() : address;
}

void WritePointerLine(StringRef label, uintptr_t address) {
    WriteText(label);
    WriteText(FormatPointer(ImageOffset(address)));
    EndLine();
}

// While the prompt waits, the program can also end without Enter: the break
// key, or standard input that ends. It still ends as a run-time fault.
void EndAsFault() { ExitCode = 3; }

}  // namespace

void InstallFaultExitHandler() {
    previousExitProc = ExitProc;
    ExitProc = FaultExitHandler;
    InstallFaultSignals();
}

void FaultExitHandler() {
    if (OrderlyEnd()) {
        ExitProc = previousExitProc;
        return;
    }

    SetColourTextMode();
    EndLine();
    SetTextColour(White);

    WriteText("K7-Compiler v[1.1]: RunTime Error "_cp);
    WriteNumber(ExitCode);
    WriteText(" at "_cp);
    WriteText(FormatPointer(ErrorAddress));
    EndLine();

    WriteText("Typ of error: "_cp);
    String description = FaultDescription(ExitCode);
    if (description.len) {
        WriteText(description);
        EndLine();
    }
    EndLine();

    // The load address, as the segment and offset halves of its low 32 bits:
    // the fault address above is counted from here.
    WriteText("System abandoned, PC: $"_cp);
    WriteText(FormatHex((uint32_t)(LoadAddress() >> 16), 4));
    WriteText(":"_cp);
    WriteText(FormatHex((uint32_t)LoadAddress(), 4));
    EndLine();

    WritePointerLine("Exit procedurechain : $"_cp, (uintptr_t)ExitProc);
    WritePointerLine("Heap origin at      : $"_cp, HeapOrigin());
    WritePointerLine("Heap pointer at     : $"_cp, HeapTop());
    WriteText("Max. free memory    : "_cp);
    WriteNumber((int32_t)HeapLargestFree());
    EndLine();

    EndLine();
    WriteText("Hit the [ENTER] key to quit to system."_cp);
    SetTextColour(LightMagenta);
    String answer;
    ExitProc = EndAsFault;
    ReadLine(answer);
    ExitProc = nullptr;
    EndLine();
    ExitProgram(3);
}
