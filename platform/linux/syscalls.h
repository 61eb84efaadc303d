// Direct Linux system calls, one named wrapper for each. The Viewer is a
// freestanding program without a C library, so the platform modules that it
// links reach the kernel through these; the hosted programs use the same
// modules unchanged. Callers never write a kernel number: system calls,
// signals, ioctl requests and termios flags all have their names here. What
// differs between machines (the numbers, the instruction that enters the
// kernel, a few calls that only newer machines lack the old form of) is in
// machine_syscalls.h of the machine's folder (platform/x86_64, ...).
// Every call returns the kernel's result: a negative value is -errno.
#pragma once
#include <stdint.h>

namespace sys {

// The records that the calls of either machine take.
struct PollFd {
    int fd;
    short events;
    short revents;
};
enum : short { kPOLLIN = 1 };
struct Timespec {
    long sec;
    long nsec;
};

}  // namespace sys

#include "machine_syscalls.h"

namespace sys {

enum : int { kO_RDONLY = 0, kO_WRONLY = 1, kO_RDWR = 2, kSEEK_SET = 0, kSEEK_CUR = 1, kSEEK_END = 2, kSEEK_DATA = 3 };
enum : long { kEIO = 5, kEBADF = 9, kEINTR = 4, kEAGAIN = 11, kEFBIG = 27, kENOSPC = 28, kEPIPE = 32, kEDQUOT = 122 };

inline long Read(int fd, void* buf, unsigned long n) { return Call(nr::Read, fd, (long)buf, (long)n); }
inline long Write(int fd, const void* buf, unsigned long n) { return Call(nr::Write, fd, (long)buf, (long)n); }
inline long Close(int fd) { return Call(nr::Close, fd); }
inline long Lseek(int fd, long off, int whence) { return Call(nr::Lseek, fd, off, whence); }
// Reads at a file position without moving the file's own.
inline long Pread(int fd, void* buf, unsigned long n, long offset) {
    return Call(nr::Pread64, fd, (long)buf, (long)n, offset);
}
inline long Ioctl(int fd, unsigned long req, void* arg) { return Call(nr::Ioctl, fd, (long)req, (long)arg); }
[[noreturn]] inline void ExitGroup(int code) {
    for (;;) Call(nr::ExitGroup, code);
}

enum : int { kCLOCK_MONOTONIC = 1 };
// Milliseconds of the monotonic clock.
inline uint64_t MonotonicMs() {
    Timespec t{0, 0};
    Call(nr::ClockGettime, kCLOCK_MONOTONIC, (long)&t);
    return (uint64_t)t.sec * 1000u + (uint64_t)t.nsec / 1000000u;
}

// Terminal control: ioctl requests, the kernel's termios record and its flags.
enum : unsigned long { kTCGETS = 0x5401, kTCSETS = 0x5402, kTCSETSF = 0x5404, kTIOCGWINSZ = 0x5413 };
struct Termios {
    uint32_t iflag, oflag, cflag, lflag;
    uint8_t line;
    uint8_t cc[19];
};
enum : uint32_t {
    // iflag
    kIGNBRK = 0x1, kBRKINT = 0x2, kPARMRK = 0x8, kISTRIP = 0x20, kINLCR = 0x40, kIGNCR = 0x80, kICRNL = 0x100,
    kIXON = 0x400,
    // cflag
    kCSIZE = 0x30, kCS8 = 0x30, kPARENB = 0x100,
    // lflag
    kISIG = 0x1, kICANON = 0x2, kECHO = 0x8, kECHONL = 0x40, kIEXTEN = 0x8000,
};
enum : unsigned { kVTIME = 5, kVMIN = 6 };  // places in cc
struct WinSize {
    uint16_t rows, columns, xPixels, yPixels;
};

// Signals, and the actions taken on them. The kernel returns from a handler
// through the restorer that the action names; SetSignalAction supplies it,
// so any handler may return.
enum : int {
    kSIGHUP = 1, kSIGINT = 2, kSIGQUIT = 3, kSIGILL = 4, kSIGTRAP = 5, kSIGABRT = 6, kSIGBUS = 7, kSIGFPE = 8,
    kSIGKILL = 9, kSIGUSR1 = 10, kSIGSEGV = 11, kSIGUSR2 = 12, kSIGPIPE = 13, kSIGALRM = 14, kSIGTERM = 15,
    kSIGCHLD = 17, kSIGCONT = 18, kSIGSTOP = 19, kSIGTSTP = 20, kSIGTTIN = 21, kSIGTTOU = 22, kSIGXCPU = 24,
    kSIGXFSZ = 25, kSIGVTALRM = 26, kSIGPROF = 27, kSIGWINCH = 28, kSIGIO = 29, kSIGPWR = 30, kSIGSYS = 31,
};
enum : unsigned long {
    kSA_SIGINFO = 0x4, kSA_RESTORER = 0x04000000, kSA_ONSTACK = 0x08000000, kSA_RESTART = 0x10000000,
    kSA_NODEFER = 0x40000000, kSA_RESETHAND = 0x80000000,
};
inline void* const kSIG_IGN = (void*)1;
struct SignalAction {
    void* handler;  // nullptr: the default action; (void*)1: ignored
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;  // signals blocked while the handler runs
};
inline long SetSignalAction(int signal, void (*handler)(int), unsigned long flags) {
    SignalAction a{(void*)handler, flags | kSA_RESTORER, SignalReturn, 0};
    return Call(nr::RtSigaction, signal, (long)&a, 0, sizeof a.mask);
}
inline long IgnoreSignal(int signal) {
    SignalAction a{kSIG_IGN, 0, nullptr, 0};
    return Call(nr::RtSigaction, signal, (long)&a, 0, sizeof a.mask);
}
inline long GetSignalAction(int signal, SignalAction& old) {
    return Call(nr::RtSigaction, signal, 0, (long)&old, sizeof old.mask);
}
inline long Getpid() { return Call(nr::Getpid); }
inline long Kill(long pid, int signal) { return Call(nr::Kill, pid, signal); }

}  // namespace sys
