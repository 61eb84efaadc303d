// The few library functions that the compiler calls on its own for block
// copies and fills, for the freestanding Viewer image. The string
// instructions are short and move large blocks fast.
#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t n) {
    void* result = to;
    __asm__ volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
    return result;
}

void* memmove(void* to, const void* from, size_t n) {
    void* result = to;
    if ((char*)to <= (const char*)from || (char*)to >= (const char*)from + n) {
        __asm__ volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
    } else {
        // Overlapping with the target behind the source: copy from the end down.
        to = (char*)to + n - 1;
        from = (const char*)from + n - 1;
        __asm__ volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
    }
    return result;
}

void* memset(void* to, int c, size_t n) {
    void* result = to;
    __asm__ volatile("rep stosb" : "+D"(to), "+c"(n) : "a"(c) : "memory");
    return result;
}
}
