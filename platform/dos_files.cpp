#include "dos_files.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "dos_names.h"
#include "exit_path.h"

namespace {

// A write beyond the file size limit must fail with EFBIG, which is reported,
// instead of ending the program by the signal. Set again at every opening for
// writing, so that no handler installed later takes the signal back.
void IgnoreFileSizeSignal() {
    struct sigaction ignore;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);
}

// 2 when the directory of a missing file exists, 3 when it does not.
uint16_t MissingFileError(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return 2;
    struct stat st;
    std::string parent = path.substr(0, slash + 1);
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 2 : 3;
}

uint16_t OpenError(int e, const std::string& path) {
    if (e == ENOENT) return MissingFileError(path);
    uint16_t code = DosErrorFromErrno(e, false);
    return code == 100 ? 5 : code;
}

void Forget(DosFile& f) {
    if (f.handle >= 0) close(f.handle);
    f.handle = -1;
    f.bufferFill = 0;
    f.buffer.reset();
}

void OpenPath(DosFile& f, const std::string& path, int flags, mode_t mode = 0) {
    Forget(f);
    f.error = 0;
    if (path.empty()) {
        f.error = 2;
        return;
    }
    if (flags & (O_WRONLY | O_RDWR)) IgnoreFileSizeSignal();
    // Not blocking while opening, so that a pipe without a partner cannot
    // hang the program; ordinary blocking reads and writes afterwards.
    int fd;
    do fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        f.error = OpenError(errno, path);
        return;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        f.error = 5;
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    f.handle = fd;
}

// A step may run when the group has not failed and the file is open.
bool Ready(DosFile& f) {
    if (f.error) return false;
    if (f.handle < 0) {
        f.error = 6;
        return false;
    }
    return true;
}

bool HaveBuffer(DosFile& f) {
    if (!f.buffer) f.buffer.reset(new (std::nothrow) uint8_t[FileBufferSize]);
    if (!f.buffer) f.error = 8;
    return f.buffer != nullptr;
}

void WriteAll(DosFile& f, const uint8_t* p, size_t count) {
    while (count > 0) {
        ssize_t n = write(f.handle, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            f.error = n < 0 ? DosErrorFromErrno(errno, true) : 101;
            return;
        }
        p += n;
        count -= (size_t)n;
    }
}

void WriteOut(DosFile& f) {
    size_t fill = f.bufferFill;
    f.bufferFill = 0;
    if (fill && !f.error) WriteAll(f, f.buffer.get(), fill);
}

// Temporary files not yet committed or discarded, removed at the program's end.
std::vector<std::string> pendingTemporaries;
ExitProcedure previousExitProc = nullptr;
bool exitProcInstalled = false;

void RemovePendingTemporaries() {
    ExitProc = previousExitProc;
    exitProcInstalled = false;
    for (const std::string& p : pendingTemporaries) unlink(p.c_str());
    pendingTemporaries.clear();
}

void ForgetPending(const std::string& path) {
    for (size_t i = 0; i < pendingTemporaries.size(); ++i)
        if (pendingTemporaries[i] == path) {
            pendingTemporaries.erase(pendingTemporaries.begin() + (long)i);
            return;
        }
}

uint64_t TemporarySuffix() {
    static uint64_t counter = 0;
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    uint64_t x = ((uint64_t)getpid() << 40) ^ ((uint64_t)t.tv_nsec << 8) ^ (uint64_t)t.tv_sec ^ (++counter * 0x9E3779B97F4A7C15ull);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 29);
}

mode_t CurrentUmask() {
    mode_t m = umask(022);
    umask(m);
    return m;
}

}  // namespace

DosFile::~DosFile() {
    if (handle >= 0) close(handle);
}

uint16_t DosErrorFromErrno(int e, bool writing) {
    switch (e) {
        case ENOENT: return 2;
        case ENOTDIR: case ENAMETOOLONG: case ELOOP: return 3;
        case EMFILE: case ENFILE: return 4;
        case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: case EEXIST: return 5;
        case EBADF: return 6;
        case ENOMEM: return 8;
        case EXDEV: return 17;
        case ESPIPE: return 25;
        case ENOSPC: case EFBIG: case EDQUOT: return 101;
        default: return writing ? 101 : 100;
    }
}

void CreateFile(DosFile& f, StringRef name) {
    OpenPath(f, ResolveName(name), O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

void OpenForReading(DosFile& f, StringRef name) { OpenPath(f, ResolveName(name), O_RDONLY); }

void OpenForReadWrite(DosFile& f, StringRef name) { OpenPath(f, ResolveName(name), O_RDWR); }

void OpenForAppending(DosFile& f, StringRef name) { OpenPath(f, ResolveName(name), O_WRONLY | O_APPEND); }

size_t ReadBytes(DosFile& f, void* data, size_t count) {
    if (!Ready(f)) return 0;
    if (f.bufferFill) WriteOut(f);
    size_t got = 0;
    while (got < count && !f.error) {
        ssize_t n = read(f.handle, (uint8_t*)data + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) f.error = DosErrorFromErrno(errno, false);
        if (n <= 0) break;
        got += (size_t)n;
    }
    return f.error ? 0 : got;
}

void ReadRecord(DosFile& f, void* data, size_t count) {
    size_t got = ReadBytes(f, data, count);
    if (!f.error && got < count) f.error = 100;
}

void WriteBytes(DosFile& f, const void* data, size_t count) {
    if (!Ready(f)) return;
    if (f.bufferFill) WriteOut(f);
    if (!f.error) WriteAll(f, (const uint8_t*)data, count);
}

ByteBlock ReadBlock(DosFile& f) {
    if (!Ready(f) || !HaveBuffer(f)) return ByteBlock{nullptr, 0};
    if (f.bufferFill) WriteOut(f);
    if (f.error) return ByteBlock{nullptr, 0};
    for (;;) {
        ssize_t n = read(f.handle, f.buffer.get(), FileBufferSize);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            f.error = DosErrorFromErrno(errno, false);
            return ByteBlock{nullptr, 0};
        }
        return ByteBlock{f.buffer.get(), (size_t)n};
    }
}

void WriteBufferedSlow(DosFile& f, const void* data, size_t count) {
    if (!Ready(f) || !HaveBuffer(f)) return;
    if (count > FileBufferSize - f.bufferFill) WriteOut(f);
    if (f.error) return;
    if (count >= FileBufferSize) {
        WriteAll(f, (const uint8_t*)data, count);
    } else {
        memcpy(f.buffer.get() + f.bufferFill, data, count);
        f.bufferFill += count;
    }
}

uint8_t* ReserveBuffered(DosFile& f, size_t count) {
    if (!Ready(f) || !HaveBuffer(f)) return nullptr;
    if (count > FileBufferSize) {
        f.error = 8;
        return nullptr;
    }
    if (count > FileBufferSize - f.bufferFill) WriteOut(f);
    return f.error ? nullptr : f.buffer.get() + f.bufferFill;
}

void FlushFile(DosFile& f) {
    if (!Ready(f)) {
        f.bufferFill = 0;
        return;
    }
    WriteOut(f);
}

void Seek(DosFile& f, int64_t position) {
    if (!Ready(f)) return;
    WriteOut(f);
    if (f.error) return;
    if (position < 0 || lseek(f.handle, (off_t)position, SEEK_SET) < 0) f.error = 25;
}

int64_t FileSize(DosFile& f) {
    if (!Ready(f)) return -1;
    WriteOut(f);
    struct stat st;
    if (f.error) return -1;
    if (fstat(f.handle, &st) != 0) {
        f.error = DosErrorFromErrno(errno, false);
        return -1;
    }
    return (int64_t)st.st_size;
}

void CloseFile(DosFile& f) {
    if (f.handle < 0) {
        if (!f.error) f.error = 6;
        f.bufferFill = 0;
        return;
    }
    WriteOut(f);
    int r = close(f.handle);
    f.handle = -1;
    // After EINTR the descriptor is gone on Linux; nothing is lost by it.
    if (r != 0 && errno != EINTR && !f.error) f.error = DosErrorFromErrno(errno, true);
    f.buffer.reset();
}

void CreateTemporaryFile(DosFile& f, StringRef target, TemporaryFile& temp) {
    DiscardTemporaryFile(temp);
    Forget(f);
    f.error = 0;
    std::string real = ResolveName(target);
    if (real.empty() || real.back() == '/') {
        f.error = 3;
        return;
    }
    // Kept as a full path, so that a change of the current directory before
    // the commit (or the program's end) changes nothing.
    if (real[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) {
            f.error = 3;
            return;
        }
        real = std::string(cwd) + (cwd[1] ? "/" : "") + real;
    }
    struct stat st;
    if (lstat(real.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // Write the file that the link names; the link itself stays.
            char* resolved = realpath(real.c_str(), nullptr);
            if (resolved) {
                real = resolved;
                free(resolved);
            }
        }
        if (stat(real.c_str(), &st) == 0) {
            // Only an ordinary file that the user may write is replaced: not a
            // directory, a device or a read-only file.
            if (!S_ISREG(st.st_mode) || faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0) {
                f.error = 5;
                return;
            }
        }
    }
    std::string directory = real.substr(0, real.find_last_of('/') + 1);
    IgnoreFileSizeSignal();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[48];
        snprintf(name, sizeof name, ".~brevikon-%016llx.tmp", (unsigned long long)TemporarySuffix());
        std::string path = directory + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && (errno == EEXIST || errno == EINTR)) continue;
        if (fd < 0) {
            f.error = OpenError(errno, path);
            return;
        }
        fchmod(fd, 0600);  // writable again for the reopening, whatever the umask
        f.handle = fd;
        temp.path = path;
        temp.target = real;
        pendingTemporaries.push_back(path);
        // A cleared slot means the exit path started afresh without running us.
        if (!exitProcInstalled || ExitProc == nullptr) {
            previousExitProc = ExitProc;
            ExitProc = RemovePendingTemporaries;
            exitProcInstalled = true;
        }
        return;
    }
    f.error = 5;
}

void OpenTemporaryForAppending(DosFile& f, const TemporaryFile& temp) {
    OpenPath(f, temp.path, O_WRONLY | O_APPEND | O_NOFOLLOW);
}

uint16_t CommitTemporaryFile(TemporaryFile& temp) {
    if (temp.path.empty()) return 6;
    mode_t mask = CurrentUmask();
    mode_t mode = 0777 & ~mask;
    struct stat st;
    if (stat(temp.target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode_t old = st.st_mode & 0777;
        mode = old | (((old & 0444) >> 2) & ~mask);
    }
    // The rename replaces the target in one step: whoever opens it gets the
    // old file or the new one, never a part. (No fsync: it would take as long
    // as the disk needs to write the whole file.)
    uint16_t result = 0;
    int fd = open(temp.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || fchmod(fd, mode) != 0) result = DosErrorFromErrno(errno, true);
    if (fd >= 0) close(fd);
    if (!result && rename(temp.path.c_str(), temp.target.c_str()) != 0) result = DosErrorFromErrno(errno, true);
    if (result) {
        DiscardTemporaryFile(temp);
        return result;
    }
    ForgetPending(temp.path);
    temp.path.clear();
    return 0;
}

void DiscardTemporaryFile(TemporaryFile& temp) {
    if (temp.path.empty()) return;
    unlink(temp.path.c_str());
    ForgetPending(temp.path);
    temp.path.clear();
}
