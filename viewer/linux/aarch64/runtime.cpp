// The few library functions that the compiler calls on its own for block
// copies and fills, for the freestanding Viewer image. Byte loops: the
// blocks the Viewer moves are rows and pages, and the loops are the fewest
// instructions. Built without the optimisation that would turn each loop
// back into a call of the function itself.
#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
    unsigned char* d = (unsigned char*)to;
    const unsigned char* s = (const unsigned char*)from;
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
    return to;
}

void* memmove(void* to, const void* from, size_t n) {
    unsigned char* d = (unsigned char*)to;
    const unsigned char* s = (const unsigned char*)from;
    if (d <= s || d >= s + n) return memcpy(to, from, n);
    // Overlapping with the target behind the source: copy from the end down.
    while (n--) d[n] = s[n];
    return to;
}

void* memset(void* to, int c, size_t n) {
    unsigned char* d = (unsigned char*)to;
    for (size_t i = 0; i < n; ++i) d[i] = (unsigned char)c;
    return to;
}
}
