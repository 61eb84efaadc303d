// The Viewer's files on Linux: the own file through /proc/self/exe, reads at
// an offset with pread, holes of a sparse file found with SEEK_DATA, and
// standard output with SIGPIPE ignored.
#include "platform/core/system_files.h"

#include "platform/linux/syscalls.h"

namespace {

int OwnFile = -1;  // the own file, open for reading

}  // namespace

unsigned OwnPathBytes(char* buffer, unsigned size) {
    if (size < 2) return 0;
    long n = sys::Readlink("/proc/self/exe", buffer, size - 1);
    // A link as long as the buffer may have been cut.
    if (n <= 0 || n >= (long)size - 1) {
        buffer[0] = 0;
        return 0;
    }
    buffer[n] = 0;
    return (unsigned)n;
}

unsigned long PathNameStart(const char* path, unsigned long length) {
    while (length > 0 && path[length - 1] != '/') --length;
    return length;
}

bool OpenOwnFile(const char* path) {
    long file = sys::Open(path ? path : "/proc/self/exe", sys::kO_RDONLY);
    OwnFile = file < 0 ? -1 : (int)file;
    return OwnFile >= 0;
}

void CloseOwnFile() {
    if (OwnFile >= 0) sys::Close(OwnFile);
    OwnFile = -1;
}

long ReadOwnFile(void* to, unsigned long n, uint64_t offset) { return sys::Pread(OwnFile, to, n, (long)offset); }

int64_t OwnFileSize() { return sys::Lseek(OwnFile, 0, sys::kSEEK_END); }

// Every file system of Linux answers SEEK_DATA: one without holes of its own
// takes the whole file as data.
int64_t OwnFileDataFrom(uint64_t offset) { return sys::Lseek(OwnFile, (long)offset, sys::kSEEK_DATA); }

void PrepareStandardOutput() { sys::IgnoreSignal(sys::kSIGPIPE); }

long WriteStandardOutput(const void* bytes, unsigned long n) {
    const uint8_t* p = (const uint8_t*)bytes;
    while (n) {
        long written = sys::Write(1, p, n);
        if (written == -sys::kEINTR) continue;
        if (written == -sys::kEPIPE) return 1;
        if (written < 0) return written;
        p += written;
        n -= (unsigned long)written;
    }
    return 0;
}
