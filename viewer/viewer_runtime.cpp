// The library functions that the compiler may call on its own and that are
// written alike for every machine, for the freestanding Viewer image; the
// block copies and fills are the machine's own (viewer/MACHINE/runtime.cpp).
#include <stddef.h>

extern "C" int memcmp(const void* a, const void* b, size_t n) {
    const unsigned char* p = (const unsigned char*)a;
    const unsigned char* q = (const unsigned char*)b;
    for (; n; --n, ++p, ++q)
        if (*p != *q) return *p - *q;
    return 0;
}
