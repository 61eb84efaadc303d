/*
 * Leads every end of the program through ExitProgram, which runs the exit procedures and then
 * passes the code to the backend. The fault functions first note an address in ErrorAddress, which
 * the procedures can read.
 */
#include "platform/core/exit_path.h"
#include "platform/core/backend.h"

ExitProcedure ExitProc = nullptr;
int ExitCode = 0;
uintptr_t ErrorAddress = 0;

extern "C" char __executable_start[];  // the linker's mark of the load address

void ExitPathStart() {
    ExitProc = nullptr;
    ExitCode = 0;
    ErrorAddress = 0;
}

void ExitProgram(int code) {
    ExitCode = code;
    while (ExitProc) {
        ExitProcedure p = ExitProc;
        // Emptied before the call, so a procedure that itself calls ExitProgram is not run again.
        // To continue the chain, a procedure puts the next one into the slot.
        ExitProc = nullptr;
        p();
    }
    // Reads the variable, not the parameter, because a procedure may have changed the code.
    BackendEnd(ExitCode);
}

void FaultExit(int code, uintptr_t address) {
    uintptr_t base = (uintptr_t)__executable_start;
    // With the program loaded at 0x400000, address 0x401135 becomes 0x1135; an address below the
    // base is kept as it is.
    ErrorAddress = address >= base ? address - base : address;
    ExitProgram(code);
}

// Must stay a real call: inlined, the return address would be that of the caller's own caller.
__attribute__((noinline)) void RangeCheckFault() {
    FaultExit(201, (uintptr_t)__builtin_return_address(0));
}

__attribute__((noinline)) void HeapOverflowFault() {
    FaultExit(203, (uintptr_t)__builtin_return_address(0));
}
