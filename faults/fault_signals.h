// Run-time faults that the processor or the kernel signals, brought to the
// fault report: the handler takes the fault's code address from the signal
// context and ends the program through FaultExit, so the exit-procedure chain
// (and with it the fault report) runs and the backend puts the terminal back.
//
//   SIGFPE (integer division by zero)            -> 200
//   SIGSEGV at the stack pointer (stack overflow) -> 202
//   any other of SIGILL SIGTRAP SIGABRT SIGBUS SIGSEGV SIGXCPU SIGSYS
//                                                 -> 210 + signal number
//
// SIGXFSZ is no fault: the file services ignore it, so that a write past the
// file size limit fails and is reported as a write error.
//
// Range-check (201) and heap-overflow (203) faults are raised by the platform
// itself (platform/exit_path.h) and need no signal.
//
// The handlers run on an alternate signal stack, so a stack overflow can
// still be reported, and they replace the backend's own handlers for these
// signals: install them after the console has started. The report runs inside
// the handler and never returns to the faulting code. Signals that ask the
// program to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE ...) are left to
// the backend.
#pragma once

inline constexpr int DivisionByZeroFault = 200;
inline constexpr int StackOverflowFault = 202;
inline constexpr int FatalSignalFaultBase = 210;

// The fault code of a signal that is not a stack overflow.
int FaultCodeOfSignal(int signalNumber);

// The alternate signal stack and the handlers. Called again, it installs
// them anew (a program under test may start many times in one process).
void InstallFaultSignals();
