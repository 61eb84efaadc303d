// The Viewer's files under DOS: the own file by the path that DOS 3.0 and
// later put behind the environment strings, opened for reading only (so that
// a file on a CD or a write-protected disk opens), moved in and read through
// interrupt 21h (functions 42h and 3Fh, 32-bit offsets: any file of FAT's
// up to 4 GiB); standard output through function 40h.
#include "platform/core/system_files.h"

#include "platform/core/cp437.h"
#include "platform/dos/real_mode.h"

namespace {

// A DOS call with a buffer or a name in DS:DX, at a linear address; gives AX,
// or -1 when DOS reports an error (the carry flag).
long DosCall(uint16_t ax, uint16_t bx, uint16_t cx, uint32_t linear) {
    bool failed;
    __asm__ volatile("pushl %%ds\n\tmov %[segment], %%ds\n\tint $0x21\n\tpopl %%ds"
                     : "+a"(ax), "=@ccc"(failed)
                     : "b"(bx), "c"(cx), "d"(OffsetOf(linear)), [segment] "r"(SegmentOf(linear))
                     : "memory");
    return failed ? -1 : ax;
}

// The most a read or write moves at once: a buffer given as a paragraph and
// an offset below 16 must not run past the segment's 64 KiB.
constexpr uint32_t MostAtOnce = 0x8000;

uint16_t ownFile;
bool isOpen;

// The own path behind the environment: its strings, each ended by a zero,
// then one more zero, a count of 1 and the path.
uint32_t OwnPathAddress() {
    uint32_t at = (uint32_t)*(uint16_t*)PspEnvironment << 4;
    while (LinearByte(at)) {
        while (LinearByte(at)) ++at;
        ++at;
    }
    return LinearWord(at + 1) == 1 ? at + 3 : 0;
}

// Moves the file position; false when DOS refuses.
bool Seek(uint64_t offset, uint8_t from) {
    if (offset >> 32) return false;
    bool failed;
    uint16_t ax = (uint16_t)(0x4200 | from);
    __asm__ volatile("int $0x21"
                     : "+a"(ax), "=@ccc"(failed)
                     : "b"(ownFile), "c"((uint16_t)(offset >> 16)), "d"((uint16_t)offset)
                     : "memory");
    return !failed;
}

}  // namespace

// The path as DOS names it ("C:\\HANDBUCH.EXE"), its characters of code
// page 437 in UTF-8.
unsigned OwnPathBytes(char* buffer, unsigned size) {
    uint32_t at = OwnPathAddress();
    unsigned n = 0;
    for (uint8_t c; at && (c = LinearByte(at)) != 0; ++at) {
        uint16_t glyph = c < 0x80 ? c : Cp437GlyphOf(c);
        unsigned bytes = glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : 3;
        if (n + bytes >= size) {
            buffer[0] = 0;
            return 0;
        }
        if (bytes == 1) {
            buffer[n++] = (char)glyph;
            continue;
        }
        if (bytes == 3) buffer[n++] = (char)(0xE0 | glyph >> 12);
        buffer[n++] = (char)((bytes == 3 ? 0x80 : 0xC0) | (glyph >> 6 & (bytes == 3 ? 0x3F : 0x1F)));
        buffer[n++] = (char)(0x80 | (glyph & 0x3F));
    }
    buffer[n] = 0;
    return n;
}

// DOS separates directories with '\\' (its calls take '/' too) and a drive
// with ':'.
unsigned long PathNameStart(const char* path, unsigned long length) {
    while (length > 0 && path[length - 1] != '\\' && path[length - 1] != '/' && path[length - 1] != ':') --length;
    return length;
}

bool OpenOwnFile(const char* path) {
    uint32_t name = path ? LinearOf(path) : OwnPathAddress();
    long handle = name ? DosCall(0x3D00, 0, 0, name) : -1;
    isOpen = handle >= 0;
    ownFile = (uint16_t)handle;
    return isOpen;
}

void CloseOwnFile() {
    if (isOpen) __asm__ volatile("int $0x21" : : "a"(0x3E00), "b"(ownFile) : "cc");
    isOpen = false;
}

long ReadOwnFile(void* to, unsigned long n, uint64_t offset) {
    if (!Seek(offset, 0)) return offset >> 32 ? 0 : -1;
    unsigned long got = 0;
    while (got < n) {
        unsigned long piece = n - got < MostAtOnce ? n - got : MostAtOnce;
        long read = DosCall(0x3F00, ownFile, (uint16_t)piece, LinearOf((char*)to + got));
        if (read < 0) return -1;
        got += (unsigned long)read;
        if ((unsigned long)read < piece) break;
    }
    return (long)got;
}

int64_t OwnFileSize() {
    uint16_t low = 0x4202, high = 0;
    bool failed;
    __asm__ volatile("int $0x21" : "+a"(low), "+d"(high), "=@ccc"(failed) : "b"(ownFile), "c"(0) : "memory");
    return failed ? -1 : (int64_t)((uint32_t)high << 16 | low);
}

// FAT keeps no holes: every byte of a file is data.
int64_t OwnFileDataFrom(uint64_t offset) { return (int64_t)offset; }

void PrepareStandardOutput() {}

long WriteStandardOutput(const void* bytes, unsigned long n) {
    for (unsigned long done = 0; done < n;) {
        unsigned long piece = n - done < MostAtOnce ? n - done : MostAtOnce;
        long written = DosCall(0x4000, 1, (uint16_t)piece, LinearOf((const char*)bytes + done));
        if (written < 0) return written;
        // A disk that is full takes fewer bytes and no error.
        if ((unsigned long)written < piece) return -1;
        done += piece;
    }
    return 0;
}
