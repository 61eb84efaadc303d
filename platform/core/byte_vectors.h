// Sixteen bytes at a time in the compiler's vector types, one source for
// every machine: the compiler makes SSE2 of it on x86-64 and Advanced SIMD
// on aarch64. The one step that the machines do differently, a bit for each
// byte, is ByteMask of the machine's byte_mask.h.
#pragma once
#include "byte_mask.h"

typedef signed char SignedBytes16 __attribute__((vector_size(16)));
typedef unsigned char UnsignedBytes16 __attribute__((vector_size(16)));
typedef unsigned short Units8 __attribute__((vector_size(16)));

inline Bytes16 Load16(const void* p) {
    Bytes16 v;
    __builtin_memcpy(&v, p, 16);
    return v;
}
inline void Store16(void* p, Bytes16 v) { __builtin_memcpy(p, &v, 16); }
inline Bytes16 Splat16(char c) { return Bytes16{} + c; }

// Bit i set for every byte i whose top bit is set (a byte of 128 or more).
inline unsigned TopBits(Bytes16 v) { return ByteMask((Bytes16)((SignedBytes16)v < 0)); }
