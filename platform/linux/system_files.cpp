// The Viewer's files on Linux: the own file through /proc/self/exe (or, on a
// system without /proc, by the name it was started by), reads at an offset
// with pread, holes of a sparse file found with SEEK_DATA, and standard
// output with SIGPIPE ignored.
#include "platform/core/system_files.h"

#include "platform/core/process.h"
#include "platform/linux/syscalls.h"

namespace {

int OwnFile = -1;  // the own file, open for reading

// The auxiliary vector's entry for the name that execve was given.
constexpr unsigned long AtExecFn = 31;

// The name the program was started by, for a system without /proc (a build
// chroot, a container without it): what execve was given (a path, relative
// to the directory the program started in), which the kernel (and qemu-user
// alike) hands on in the auxiliary vector behind the environment on the
// start's stack. Every kernel since 2.6.27 gives it; "" where none does.
const char* StartName() {
    char** entry = EnvironmentEntries();
    if (entry) {
        while (*entry) ++entry;
        for (unsigned long* aux = (unsigned long*)(entry + 1); aux[0]; aux += 2)
            if (aux[0] == AtExecFn) return (const char*)aux[1];
    }
    return "";
}

}  // namespace

unsigned OwnPathBytes(char* buffer, unsigned size) {
    if (size < 2) return 0;
    long n = sys::Readlink("/proc/self/exe", buffer, size - 1);
    if (n <= 0) {
        const char* name = StartName();
        for (n = 0; name[n] && n < (long)size - 1; ++n) buffer[n] = name[n];
    }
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
    if (file < 0 && !path) file = sys::Open(StartName(), sys::kO_RDONLY);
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

namespace {

// The reason where the system's error code names one that a file or a pipe
// of standard output gives: the disk or the quota is full, or the file may
// grow no further (the words of batch mode's message for them); otherwise
// the word alone.
long SayWriteFailure(long error) {
    static const char text[] = "Schreibfehler (Datenträger voll oder Dateigröße begrenzt)\n";
    static const char plain[] = "Schreibfehler\n";
    bool full = error == -sys::kENOSPC || error == -sys::kEFBIG || error == -sys::kEDQUOT;
    sys::Write(2, full ? text : plain, full ? sizeof text - 1 : sizeof plain - 1);
    return error;
}

}  // namespace

long WriteStandardOutput(const void* bytes, unsigned long n) {
    const uint8_t* p = (const uint8_t*)bytes;
    while (n) {
        long written = sys::Write(1, p, n);
        if (written == -sys::kEINTR) continue;
        if (written == -sys::kEPIPE) return 1;
        if (written < 0) return SayWriteFailure(written);
        p += written;
        n -= (unsigned long)written;
    }
    return 0;
}
