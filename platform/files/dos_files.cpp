#include "platform/files/dos_files.h"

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

#include "platform/files/dos_names.h"
#include "platform/files/ending_signals.h"
#include "platform/core/exit_path.h"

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

// FileNotFound when the directory of a missing file exists, PathNotFound
// when it does not.
DosError MissingFileError(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return DosError::FileNotFound;
    struct stat st;
    std::string parent = path.substr(0, slash + 1);
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? DosError::FileNotFound : DosError::PathNotFound;
}

DosError OpenError(int e, const std::string& path) {
    if (e == ENOENT) return MissingFileError(path);
    DosError code = DosErrorFromErrno(e, false);
    return code == DosError::DiskReadError ? DosError::AccessDenied : code;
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
        f.error = DosError::FileNotFound;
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
        f.error = DosError::AccessDenied;
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    f.handle = fd;
}

// A step may run when the group has not failed and the file is open.
bool Ready(DosFile& f) {
    if (f.error) return false;
    if (f.handle < 0) {
        f.error = DosError::InvalidHandle;
        return false;
    }
    return true;
}

bool HaveBuffer(DosFile& f) {
    if (!f.buffer) f.buffer.reset(new (std::nothrow) uint8_t[FileBufferSize]);
    if (!f.buffer) f.error = DosError::InsufficientMemory;
    return f.buffer != nullptr;
}

void WriteAll(DosFile& f, const uint8_t* p, size_t count) {
    while (count > 0) {
        ssize_t n = write(f.handle, p, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            f.error = n < 0 ? DosErrorFromErrno(errno, true) : DosError::DiskWriteError;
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

// Named temporary files not yet committed or discarded: removed at the
// program's end, and by a signal that ends the program. The signal handler
// reads only these fixed slots; `pending` is set after a slot is filled and
// cleared before it is reused.
constexpr int PendingSlots = 4;
constexpr size_t PendingPathRoom = 4096;
struct PendingSlot {
    char path[PendingPathRoom];
    volatile sig_atomic_t pending;
};
PendingSlot pendingSlots[PendingSlots];
ExitProcedure previousExitProc = nullptr;
bool exitProcInstalled = false;

bool AnyPending() {
    for (const PendingSlot& slot : pendingSlots)
        if (slot.pending) return true;
    return false;
}

void RemovePendingFiles() {
    for (PendingSlot& slot : pendingSlots)
        if (slot.pending) {
            slot.pending = 0;
            unlink(slot.path);
        }
}

// Removes the temporary files, then lets the signal do what it did before:
// the previous handler (the terminal backend's, which puts the terminal back)
// or the default action.
void RemoveOnSignal(int signal);
EndingSignalHandler removal{RemoveOnSignal};
void RemoveOnSignal(int signal) {
    int savedErrno = errno;
    RemovePendingFiles();
    PassOnEndingSignal(removal, signal);
    errno = savedErrno;
}

void RemovePendingTemporaries() {
    ExitProc = previousExitProc;
    exitProcInstalled = false;
    RemovePendingFiles();
    RemoveEndingSignalHandler(removal);
}

// Puts a named temporary file on the lists of what goes at the end. False
// when the name is too long for a slot or every slot is taken.
bool AddPending(const std::string& path) {
    if (path.size() >= PendingPathRoom) return false;
    for (PendingSlot& slot : pendingSlots)
        if (!slot.pending) {
            memcpy(slot.path, path.c_str(), path.size() + 1);
            InstallEndingSignalHandler(removal);
            slot.pending = 1;
            // A cleared slot means the exit path started afresh without running us.
            if (!exitProcInstalled || ExitProc == nullptr) {
                previousExitProc = ExitProc;
                ExitProc = RemovePendingTemporaries;
                exitProcInstalled = true;
            }
            return true;
        }
    return false;
}

void ForgetPending(const std::string& path) {
    for (PendingSlot& slot : pendingSlots)
        if (slot.pending && path == slot.path) slot.pending = 0;
    if (!AnyPending()) RemoveEndingSignalHandler(removal);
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

std::string TemporaryName(const std::string& directory) {
    char name[48];
    snprintf(name, sizeof name, ".~brevikon-%016llx.tmp", (unsigned long long)TemporarySuffix());
    return directory + name;
}

// Signals wait while a temporary file changes state (created but not yet on
// the removal list, or taking the target's place): a signal in between would
// leave the file behind under its temporary name.
struct SignalsHeld {
    sigset_t saved;
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &saved);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved, nullptr); }
};

mode_t CurrentUmask() {
    mode_t m = umask(022);
    umask(m);
    return m;
}

}  // namespace

DosFile::~DosFile() {
    if (handle >= 0) close(handle);
}

DosError DosErrorFromErrno(int e, bool writing) {
    switch (e) {
        case ENOENT: return DosError::FileNotFound;
        case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DosError::PathNotFound;
        case EMFILE: case ENFILE: return DosError::TooManyOpenFiles;
        case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: case EEXIST: return DosError::AccessDenied;
        case EBADF: return DosError::InvalidHandle;
        case ENOMEM: return DosError::InsufficientMemory;
        case EXDEV: return DosError::NotSameDevice;
        case ESPIPE: return DosError::SeekError;
        case ENOSPC: case EFBIG: case EDQUOT: return DosError::DiskWriteError;
        default: return writing ? DosError::DiskWriteError : DosError::DiskReadError;
    }
}

void CreateFile(DosFile& f, StringRef name) {
    OpenPath(f, ResolveName(name), O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

void OpenForReading(DosFile& f, StringRef name) { OpenPath(f, ResolveName(name), O_RDONLY); }

void OpenForReadWrite(DosFile& f, StringRef name) { OpenPath(f, ResolveName(name), O_RDWR); }

void OpenForAppending(DosFile& f, StringRef name) { OpenPath(f, ResolveName(name), O_WRONLY | O_APPEND); }

void CreateFileAtPath(DosFile& f, const std::string& path) { OpenPath(f, path, O_WRONLY | O_CREAT | O_TRUNC, 0666); }

void OpenForReadingAtPath(DosFile& f, const std::string& path) { OpenPath(f, path, O_RDONLY); }

void OpenForReadWriteAtPath(DosFile& f, const std::string& path) { OpenPath(f, path, O_RDWR); }

void RequireOrdinaryFile(DosFile& f) {
    if (!Ready(f)) return;
    struct stat st;
    if (fstat(f.handle, &st) != 0 || !S_ISREG(st.st_mode)) f.error = DosError::AccessDenied;
}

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
    if (!f.error && got < count) f.error = DosError::DiskReadError;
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
        f.error = DosError::InsufficientMemory;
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
    if (position < 0 || lseek(f.handle, (off_t)position, SEEK_SET) < 0) f.error = DosError::SeekError;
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
        if (!f.error) f.error = DosError::InvalidHandle;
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

bool UnnamedTemporaryFiles = true;

void CreateTemporaryFile(DosFile& f, StringRef target, TemporaryFile& temp) {
    CreateTemporaryFileAtPath(f, ResolveName(target), temp);
}

void CreateTemporaryFileAtPath(DosFile& f, const std::string& target, TemporaryFile& temp, bool replaceReadOnly) {
    DiscardTemporaryFile(f, temp);
    f.error = 0;
    std::string real = target;
    if (real.empty() || real.back() == '/') {
        f.error = DosError::PathNotFound;
        return;
    }
    // Kept as a full path, so that a change of the current directory before
    // the commit (or the program's end) changes nothing.
    if (real[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) {
            f.error = DosError::PathNotFound;
            return;
        }
        real = std::string(cwd) + (cwd[1] ? "/" : "") + real;
    }
    struct stat st;
    bool exists = false;
    if (lstat(real.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // Write the file that the link names; the link itself stays. A
            // link that points nowhere is left alone.
            char* resolved = realpath(real.c_str(), nullptr);
            if (!resolved) {
                f.error = DosError::AccessDenied;
                return;
            }
            real = resolved;
            free(resolved);
        }
        if (stat(real.c_str(), &st) == 0) {
            // Only an ordinary file is replaced, not a directory or a device;
            // a read-only one only when the caller says so.
            bool writable = faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) == 0;
            if (!S_ISREG(st.st_mode) || (!writable && !replaceReadOnly)) {
                f.error = DosError::AccessDenied;
                return;
            }
            exists = true;
        }
    }
    std::string directory = real.substr(0, real.find_last_of('/') + 1);
    IgnoreFileSizeSignal();
    temp.target = real;
    temp.path.clear();
    temp.inPlace = false;

    int fd = -1;
    int failure = 0;
    // The unnamed file gets its name through /proc/self/fd, which a system
    // without /proc lacks.
    if (UnnamedTemporaryFiles && access("/proc/self/fd", X_OK) == 0) {
        do fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        while (fd < 0 && errno == EINTR);
        failure = fd < 0 ? errno : 0;
    }
    // File systems without unnamed files say so in several ways.
    bool named = fd < 0 && (failure == 0 || failure == EOPNOTSUPP || failure == EISDIR || failure == EINVAL);
    for (int attempt = 0; named && attempt < 100; ++attempt) {
        std::string path = TemporaryName(directory);
        // Held from the file's creation until it is on the removal list, so
        // that no ending signal can come between and leave it behind.
        SignalsHeld held;
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && (errno == EEXIST || errno == EINTR)) continue;
        failure = fd < 0 ? errno : 0;
        if (fd >= 0 && !AddPending(path)) {
            close(fd);
            unlink(path.c_str());
            fd = -1;
            failure = ENAMETOOLONG;
        }
        if (fd >= 0) temp.path = path;
        break;
    }
    if (fd < 0 && exists && (failure == EACCES || failure == EPERM)) {
        // No new file beside the target: the target itself is written, but
        // emptied only when the writing starts.
        fd = open(real.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        failure = fd < 0 ? errno : 0;
        temp.inPlace = fd >= 0;
    }
    if (fd < 0) {
        f.error = failure == EEXIST ? DosError::AccessDenied : OpenError(failure, directory);
        return;
    }
    f.handle = fd;
    temp.open = true;
}

void StartReplacement(DosFile& f, const TemporaryFile& temp) {
    if (!temp.inPlace || !Ready(f)) return;
    if (ftruncate(f.handle, 0) != 0) f.error = DosErrorFromErrno(errno, true);
}

uint16_t CommitTemporaryFile(DosFile& f, TemporaryFile& temp) {
    if (!temp.open) return DosError::InvalidHandle;
    FlushFile(f);
    if (f.error) {
        uint16_t error = f.error;
        DiscardTemporaryFile(f, temp);
        return error;
    }
    mode_t mask = CurrentUmask();
    mode_t mode = 0777 & ~mask;
    struct stat st;
    if (stat(temp.target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode_t old = st.st_mode & 0777;
        mode = old | (((old & 0444) >> 2) & ~mask);
    }
    // The new file takes the target's place in one step: whoever opens it
    // gets the old file or the new one, never a part. (No fsync: it would take
    // as long as the disk needs to write the whole file.)
    uint16_t result = 0;
    if (fchmod(f.handle, mode) != 0 && !temp.inPlace) result = DosErrorFromErrno(errno, true);
    if (!result && !temp.inPlace) {
        SignalsHeld held;
        if (temp.path.empty()) {
            char self[32];
            snprintf(self, sizeof self, "/proc/self/fd/%d", f.handle);
            // A new target gets its name directly; an existing one is
            // replaced through a name of its own, since a link never
            // replaces.
            if (linkat(AT_FDCWD, self, AT_FDCWD, temp.target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                if (errno != EEXIST) {
                    result = DosErrorFromErrno(errno, true);
                } else {
                    std::string directory = temp.target.substr(0, temp.target.find_last_of('/') + 1);
                    std::string name;
                    int r = -1;
                    for (int attempt = 0; attempt < 100 && r != 0; ++attempt) {
                        name = TemporaryName(directory);
                        r = linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
                        if (r != 0 && errno != EEXIST) break;
                    }
                    if (r != 0) {
                        result = DosErrorFromErrno(errno, true);
                    } else if (rename(name.c_str(), temp.target.c_str()) != 0) {
                        result = DosErrorFromErrno(errno, true);
                        unlink(name.c_str());
                    }
                }
            }
        } else if (rename(temp.path.c_str(), temp.target.c_str()) != 0) {
            result = DosErrorFromErrno(errno, true);
        } else {
            ForgetPending(temp.path);
            temp.path.clear();
        }
    }
    if (!result) {
        CloseFile(f);
        result = f.error;
    }
    DiscardTemporaryFile(f, temp);
    return result;
}

void DiscardTemporaryFile(DosFile& f, TemporaryFile& temp) {
    if (!temp.open) return;
    Forget(f);
    if (!temp.path.empty()) {
        unlink(temp.path.c_str());
        ForgetPending(temp.path);
        temp.path.clear();
    }
    temp.open = false;
    temp.inPlace = false;
}
