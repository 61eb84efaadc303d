// The run-time fault report of the Converter. Every end of the program passes
// through FaultExitHandler: the orderly end codes (0 to 3, 255, and the window
// stack's stop with 4) go on unchanged; every other code clears the screen,
// shows the fault code, its address, an English description and the state of
// the heap, waits for Enter and ends the program with 3 (also when the input
// ends or the break key comes at that prompt).
//
// The report's figures on this platform: the fault address and every pointer
// are offsets from the program's load address, shown as the high and low 16
// bits of their low 32 bits (so "0000:1135" is the instruction at 0x1135 of
// the executable, as addr2line takes it); "PC" shows the load address itself
// (the same two halves); the heap figures are those of platform/heap.h.
#pragma once
#include "faults/dos_error_text.h"
#include "faults/fault_signals.h"

// Puts FaultExitHandler into the exit-procedure slot (remembering what the
// slot held) and installs the fault signal handlers. Called once, first
// thing in the Converter's own start-up, after the console has started.
void InstallFaultExitHandler();

// Run by the exit path at the program's end.
void FaultExitHandler();
