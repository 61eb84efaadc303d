// Direct Linux x86-64 system calls. The Viewer is a freestanding program
// without a C library, so the platform modules that it links reach the kernel
// through these; the hosted programs use the same modules unchanged.
// Every call returns the kernel's result: a negative value is -errno.
#pragma once
#include <stdint.h>

namespace sys {

// One overload per number of arguments, so that a call loads only the
// registers it passes (the Viewer's image counts every byte).
inline long Call(long n) {
    long ret;
    __asm__ volatile("syscall" : "=a"(ret) : "a"(n) : "rcx", "r11", "memory");
    return ret;
}
inline long Call(long n, long a) {
    long ret;
    __asm__ volatile("syscall" : "=a"(ret) : "a"(n), "D"(a) : "rcx", "r11", "memory");
    return ret;
}
inline long Call(long n, long a, long b) {
    long ret;
    __asm__ volatile("syscall" : "=a"(ret) : "a"(n), "D"(a), "S"(b) : "rcx", "r11", "memory");
    return ret;
}
inline long Call(long n, long a, long b, long c) {
    long ret;
    __asm__ volatile("syscall" : "=a"(ret) : "a"(n), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return ret;
}
inline long Call(long n, long a, long b, long c, long d, long e = 0, long f = 0) {
    long ret;
    register long r10 __asm__("r10") = d;
    register long r8 __asm__("r8") = e;
    register long r9 __asm__("r9") = f;
    __asm__ volatile("syscall"
                     : "=a"(ret)
                     : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                     : "rcx", "r11", "memory");
    return ret;
}

enum : long {
    kRead = 0, kWrite = 1, kOpen = 2, kClose = 3, kPoll = 7, kLseek = 8, kMmap = 9,
    kMunmap = 11, kRtSigaction = 13, kRtSigprocmask = 14, kRtSigreturn = 15, kIoctl = 16, kGetpid = 39,
    kKill = 62, kReadlink = 89, kSigaltstack = 131, kClockGettime = 228,
    kExitGroup = 231,
};

enum : int { kO_RDONLY = 0, kO_WRONLY = 1, kO_RDWR = 2, kSEEK_SET = 0, kSEEK_CUR = 1, kSEEK_END = 2 };

inline long Read(int fd, void* buf, unsigned long n) { return Call(kRead, fd, (long)buf, (long)n); }
inline long Write(int fd, const void* buf, unsigned long n) { return Call(kWrite, fd, (long)buf, (long)n); }
inline long Open(const char* path, int flags, int mode = 0) { return Call(kOpen, (long)path, flags, mode); }
inline long Close(int fd) { return Call(kClose, fd); }
inline long Lseek(int fd, long off, int whence) { return Call(kLseek, fd, off, whence); }
inline long Ioctl(int fd, unsigned long req, void* arg) { return Call(kIoctl, fd, (long)req, (long)arg); }
inline long Readlink(const char* path, char* buf, unsigned long n) {
    return Call(kReadlink, (long)path, (long)buf, (long)n);
}
[[noreturn]] inline void ExitGroup(int code) {
    for (;;) Call(kExitGroup, code);
}

struct PollFd {
    int fd;
    short events;
    short revents;
};
enum : short { kPOLLIN = 1 };
inline long Poll(PollFd* fds, unsigned long n, int timeoutMs) { return Call(kPoll, (long)fds, (long)n, timeoutMs); }

struct Timespec {
    long sec;
    long nsec;
};
// Milliseconds of the monotonic clock.
inline uint64_t MonotonicMs() {
    Timespec t{0, 0};
    Call(kClockGettime, 1 /* CLOCK_MONOTONIC */, (long)&t);
    return (uint64_t)t.sec * 1000u + (uint64_t)t.nsec / 1000000u;
}

// Terminal control (ioctl requests and the kernel's termios record).
enum : unsigned long { kTCGETS = 0x5401, kTCSETS = 0x5402, kTCSETSF = 0x5404, kTIOCGWINSZ = 0x5413 };
struct Termios {
    uint32_t iflag, oflag, cflag, lflag;
    uint8_t line;
    uint8_t cc[19];
};
struct WinSize {
    uint16_t rows, columns, xPixels, yPixels;
};

// Signals. The kernel returns from a handler through the restorer that the
// action names; SetSignalAction supplies it, so any handler may return.
enum : unsigned long {
    kSA_SIGINFO = 0x4, kSA_RESTORER = 0x04000000, kSA_ONSTACK = 0x08000000, kSA_RESTART = 0x10000000,
    kSA_NODEFER = 0x40000000, kSA_RESETHAND = 0x80000000,
};
[[gnu::naked]] inline void SignalReturn() { __asm__("mov $15, %eax\n\tsyscall"); }
struct SignalAction {
    void* handler;  // nullptr: the default action
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;  // signals blocked while the handler runs
};
inline long SetSignalAction(int signal, void* handler, unsigned long flags) {
    SignalAction a{handler, flags | kSA_RESTORER, SignalReturn, 0};
    return Call(kRtSigaction, signal, (long)&a, 0, sizeof a.mask);
}
inline long Getpid() { return Call(kGetpid); }
inline long Kill(long pid, int signal) { return Call(kKill, pid, signal); }

}  // namespace sys
