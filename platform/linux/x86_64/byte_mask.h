// Sixteen bytes at a time, as SSE2 (which every x86-64 has) takes them.
#pragma once

typedef char Bytes16 __attribute__((vector_size(16)));

// Bit i set for every byte i of a comparison's result (each byte all ones or
// zero) that is all ones: pmovmskb gathers the top bits.
inline unsigned ByteMask(Bytes16 matches) { return (unsigned)__builtin_ia32_pmovmskb128(matches); }
