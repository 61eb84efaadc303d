/*
 * Repeats write() after a short count or EINTR; another error or a zero return drops the rest.
 */
#include "converter/batch/standard_error.h"

#include <errno.h>
#include <unistd.h>

void WriteStandardError(const char* bytes, size_t n) {
    while (n) {
        ssize_t w = write(STDERR_FILENO, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        bytes += w;
        n -= (size_t)w;
    }
}
