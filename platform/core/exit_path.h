// The end of a program: one way out for every exit code, running the
// exit-procedure chain and then handing the code to the backend, which puts
// the terminal back (or, under test, returns to the test).
#pragma once
#include <stdint.h>

using ExitProcedure = void (*)();

// The exit-procedure slot. At the end the procedure is taken out of the slot
// (leaving it empty) and run, as long as the slot is filled again.
extern ExitProcedure ExitProc;
// The end code while the chain runs; an exit procedure may change it.
extern int ExitCode;
// Where a run-time fault happened, as an offset from the program's load
// address; 0 for an orderly end.
extern uintptr_t ErrorAddress;

// Program start: empty slot, code 0, no fault.
void ExitPathStart();

// Orderly end with an exit code.
[[noreturn]] void ExitProgram(int code);
// End by a run-time fault at the given code address.
[[noreturn]] void FaultExit(int code, uintptr_t address);
// The range-check fault (201) at the caller's place.
[[noreturn]] void RangeCheckFault();
// The heap-overflow fault (203) at the caller's place.
[[noreturn]] void HeapOverflowFault();
