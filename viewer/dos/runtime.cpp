// The library functions that the compiler calls on its own for the DOS
// Viewer: block copies and fills, and the division of 64-bit numbers, which
// the 386 has no instruction for. The string instructions take 32-bit
// offsets (the addr32 prefix: ESI, EDI and ECX), as the buffers lie beyond
// the first 64 KiB of the program (platform/dos/real_mode.h); the compiler
// is told never to write them itself (-mstringop-strategy=libcall), as it
// would write them with 16-bit offsets. Also the copies to and from linear
// memory, through the segment 0 in FS. Copies and fills go a word of 4
// bytes at a time and the rest bytewise: the page's 4000 bytes, copied
// whenever it changes, took 4 ms a copy under DOSBox's default speed
// (3000 instructions a millisecond, about a 386) a byte at a time.
#include <stddef.h>
#include <stdint.h>

#include "platform/dos/real_mode.h"

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
    void* result = to;
    size_t words = n >> 2, rest = n & 3;
    __asm__ volatile("addr32 rep movsl\n\tmov %3, %%ecx\n\taddr32 rep movsb"
                     : "+D"(to), "+S"(from), "+c"(words)
                     : "r"(rest)
                     : "memory");
    return result;
}

void* memmove(void* to, const void* from, size_t n) {
    void* result = to;
    if ((char*)to <= (const char*)from || (char*)to >= (const char*)from + n) {
        return memcpy(to, from, n);
    } else {
        // Overlapping with the target behind the source: copy from the end down.
        to = (char*)to + n - 1;
        from = (const char*)from + n - 1;
        __asm__ volatile("std\n\taddr32 rep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
    }
    return result;
}

void* memset(void* to, int c, size_t n) {
    void* result = to;
    size_t words = n >> 2, rest = n & 3;
    __asm__ volatile("addr32 rep stosl\n\tmov %2, %%ecx\n\taddr32 rep stosb"
                     : "+D"(to), "+c"(words)
                     : "r"(rest), "a"((uint8_t)c * 0x01010101u)
                     : "memory");
    return result;
}

// Quotient and remainder of 64-bit numbers, a bit at a time: the Viewer
// divides such numbers only to write a file's size in decimal.
static uint64_t Divide(uint64_t dividend, uint64_t divisor, uint64_t& remainder) {
    uint64_t quotient = 0;
    remainder = 0;
    for (int bit = 63; bit >= 0; --bit) {
        remainder = remainder << 1 | (dividend >> bit & 1);
        quotient <<= 1;
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
    }
    return quotient;
}

uint64_t __udivdi3(uint64_t dividend, uint64_t divisor) {
    uint64_t remainder;
    return Divide(dividend, divisor, remainder);
}

uint64_t __umoddi3(uint64_t dividend, uint64_t divisor) {
    uint64_t remainder;
    Divide(dividend, divisor, remainder);
    return remainder;
}
}

// The text page's cells, in whole words (the page's bytes are a multiple of 4).
void CopyToLinear(uint32_t to, const void* from, uint32_t bytes) {
    bytes >>= 2;
    __asm__ volatile("pushl %%es\n\tpushl %%fs\n\tpopl %%es\n\taddr32 rep movsl\n\tpopl %%es"
                     : "+D"(to), "+S"(from), "+c"(bytes)
                     :
                     : "memory");
}

void CopyFromLinear(void* to, uint32_t from, uint32_t bytes) {
    bytes >>= 2;
    __asm__ volatile("addr32 rep movsl %%fs:(%%esi), %%es:(%%edi)" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
}
