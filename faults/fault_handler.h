// The run-time fault report of the Converter. Every end of the program passes
// through FaultExitHandler: the orderly end codes (0 to 3, 255, and the window
// stack's stop with 4) go on unchanged; every other code clears the screen,
// shows the fault code, its address, an English description and the state of
// the heap, waits for Enter and ends the program with 3.
#pragma once
#include "faults/dos_error_text.h"
#include "faults/fault_signals.h"

// Puts FaultExitHandler into the exit-procedure slot (remembering what the
// slot held) and installs the fault signal handlers. Called once, first
// thing in the Converter's own start-up, after the console has started.
void InstallFaultExitHandler();

// Run by the exit path at the program's end.
void FaultExitHandler();
