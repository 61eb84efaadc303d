// Sixteen bytes at a time on a 386, which has no vector unit: the compiler
// works the compiler's vector types byte by byte (or four bytes at a time for
// the bit operations), with the same results as the vector units of the
// other machines.
#pragma once

typedef char Bytes16 __attribute__((vector_size(16)));

// Bit i set for every byte i of a comparison's result (each byte all ones or
// zero) that is all ones.
inline unsigned ByteMask(Bytes16 matches) {
    unsigned mask = 0;
    for (int i = 15; i >= 0; --i) mask = mask << 1 | (matches[i] & 1);
    return mask;
}
