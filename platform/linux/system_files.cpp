// The Viewer's files on Linux: the own file through /proc/self/exe (or, on a
// system without /proc, by the name it was started by), reads at an offset
// with pread, holes of a sparse file found with SEEK_DATA, and standard
// output with SIGPIPE ignored.
#include "platform/core/system_files.h"

#include "platform/core/process.h"
#include "platform/linux/syscalls.h"

namespace {

int OwnFile = -1;  // the own file, open for reading

// The auxiliary vector's entry for the file name that execve was given.
constexpr unsigned long AtExecFn = 31;

const char* StartName() {
    char** entry = EnvironmentEntries();
    if (entry) {
        while (*entry) ++entry;
        for (unsigned long* aux = (unsigned long*)(entry + 1); aux[0]; aux += 2)
            if (aux[0] == AtExecFn) return (const char*)aux[1];
    }
    return ParamBytes(0);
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

void ReportOutputFailure(long error) {
    static const char text[] = "Schreibfehler (Datenträger voll oder Dateigröße begrenzt)\n";
    if (error == -sys::kENOSPC || error == -sys::kEFBIG || error == -sys::kEDQUOT) sys::Write(2, text, sizeof text - 1);
}
