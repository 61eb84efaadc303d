// Real run-time faults for the fault tests: a divisor the compiler cannot
// see through, and a recursion that uses up the stack.
#pragma once

namespace realfault {

inline volatile int zero = 0;
// Depth at which the recursion stops; -1 never (the stack overflows).
inline volatile int stopDepth = -1;

__attribute__((noinline)) inline int Recurse(int depth) {
    char frame[2048];
    frame[0] = (char)depth;
    asm volatile("" : : "r"(frame) : "memory");
    int below = depth == stopDepth ? 0 : Recurse(depth + 1);
    asm volatile("" : : "r"(frame) : "memory");
    return below + frame[0];
}

}  // namespace realfault
