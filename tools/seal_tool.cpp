// Build step after linking the Converter: appends the integrity seal to the
// executable. A file that already carries a valid seal is left alone, so the
// step may run more than once.
#include <stdio.h>

#include "converter/integrity_seal.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s EXECUTABLE\n", argv[0]);
        return 2;
    }
    const char* path = argv[1];
    if (seal::FileIsSealed(path)) return 0;

    int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        perror(path);
        return 1;
    }
    static unsigned char block[1 << 16];
    uint64_t state = seal::ChecksumStart, size = 0;
    for (;;) {
        ssize_t got = read(fd, block, sizeof block);
        if (got < 0) {
            perror(path);
            return 1;
        }
        if (got == 0) break;
        state = seal::Checksum(state, block, (unsigned long)got);
        size += (uint64_t)got;
    }
    unsigned char trailer[seal::TrailerSize];
    seal::EncodeTrailer(seal::Trailer{size, state}, trailer);
    if (write(fd, trailer, sizeof trailer) != (ssize_t)sizeof trailer || close(fd) != 0) {
        perror(path);
        return 1;
    }
    return 0;
}
