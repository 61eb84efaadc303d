// The seal that the build appends to the Converter's executable after linking:
// a 24-byte trailer behind the linked image, holding a mark, the number of
// bytes it covers (everything before it) and a checksum over those bytes.
// The loader ignores bytes behind the image's segments, so the sealed file
// runs as before. Shared by the build-time sealing tool and the check at start.
#pragma once
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace seal {

inline constexpr unsigned TrailerSize = 24;
inline constexpr char Mark[8] = {'B', 'R', 'V', 'K', 'S', 'E', 'A', 'L'};

// 64-bit FNV-1a. Every step is a bijection of the state for a given byte, so
// any change of a single byte changes the result.
inline constexpr uint64_t ChecksumStart = 0xcbf29ce484222325ull;
inline uint64_t Checksum(uint64_t state, const unsigned char* bytes, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i) {
        state ^= bytes[i];
        state *= 0x100000001b3ull;
    }
    return state;
}

struct Trailer {
    uint64_t coveredBytes;
    uint64_t checksum;
};

inline void PutLittleEndian(unsigned char* to, uint64_t v) {
    for (int i = 0; i < 8; ++i) to[i] = (unsigned char)(v >> (8 * i));
}
inline uint64_t GetLittleEndian(const unsigned char* from) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | from[i];
    return v;
}

inline void EncodeTrailer(const Trailer& t, unsigned char out[TrailerSize]) {
    memcpy(out, Mark, 8);
    PutLittleEndian(out + 8, t.coveredBytes);
    PutLittleEndian(out + 16, t.checksum);
}

// False when the bytes carry no mark.
inline bool DecodeTrailer(const unsigned char in[TrailerSize], Trailer& t) {
    if (memcmp(in, Mark, 8) != 0) return false;
    t.coveredBytes = GetLittleEndian(in + 8);
    t.checksum = GetLittleEndian(in + 16);
    return true;
}

// Whether the file ends with a trailer that covers exactly the bytes before
// it and whose checksum matches them.
inline bool FileIsSealed(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool sealed = false;
    struct stat st;
    unsigned char tail[TrailerSize];
    Trailer t;
    if (fstat(fd, &st) == 0 && st.st_size >= (off_t)TrailerSize &&
        pread(fd, tail, TrailerSize, st.st_size - TrailerSize) == (ssize_t)TrailerSize &&
        DecodeTrailer(tail, t) && t.coveredBytes == (uint64_t)st.st_size - TrailerSize) {
        static unsigned char block[1 << 16];
        uint64_t state = ChecksumStart, done = 0;
        while (done < t.coveredBytes) {
            uint64_t want = t.coveredBytes - done < sizeof block ? t.coveredBytes - done : sizeof block;
            ssize_t got = pread(fd, block, want, (off_t)done);
            if (got <= 0) break;
            state = Checksum(state, block, (unsigned long)got);
            done += (uint64_t)got;
        }
        sealed = done == t.coveredBytes && state == t.checksum;
    }
    close(fd);
    return sealed;
}

}  // namespace seal
