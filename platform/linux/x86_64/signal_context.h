// Where a signal found the program on x86-64: the program counter and the
// stack pointer of the interrupted code, from the context that the kernel
// hands a handler (hosted programs only: the C library's record).
#pragma once
#include <stdint.h>
#include <ucontext.h>

inline uintptr_t InterruptedProgramCounter(const mcontext_t& m) { return (uintptr_t)m.gregs[REG_RIP]; }
inline uintptr_t InterruptedStackPointer(const mcontext_t& m) { return (uintptr_t)m.gregs[REG_RSP]; }
