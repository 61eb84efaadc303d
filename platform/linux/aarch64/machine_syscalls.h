// The kernel's entry on aarch64 Linux: the system-call numbers of this
// machine (the kernel's generic table), the svc instruction with its
// registers, the calls whose form differs between machines, and the return
// from a signal handler. Included by syscalls.h only; the build puts this
// machine's folder on the include path.
#pragma once

namespace sys {

// The kernel takes the number in x8 and the arguments in x0 to x5, returns
// the result in x0 and keeps every other register. One overload per number
// of arguments, so that a call loads only the registers it passes.
inline long Call(long n) {
    register long x8 __asm__("x8") = n;
    register long x0 __asm__("x0");
    __asm__ volatile("svc #0" : "=r"(x0) : "r"(x8) : "memory");
    return x0;
}
inline long Call(long n, long a) {
    register long x8 __asm__("x8") = n;
    register long x0 __asm__("x0") = a;
    __asm__ volatile("svc #0" : "+r"(x0) : "r"(x8) : "memory");
    return x0;
}
inline long Call(long n, long a, long b) {
    register long x8 __asm__("x8") = n;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    __asm__ volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1) : "memory");
    return x0;
}
inline long Call(long n, long a, long b, long c) {
    register long x8 __asm__("x8") = n;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    register long x2 __asm__("x2") = c;
    __asm__ volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2) : "memory");
    return x0;
}
inline long Call(long n, long a, long b, long c, long d, long e = 0, long f = 0) {
    register long x8 __asm__("x8") = n;
    register long x0 __asm__("x0") = a;
    register long x1 __asm__("x1") = b;
    register long x2 __asm__("x2") = c;
    register long x3 __asm__("x3") = d;
    register long x4 __asm__("x4") = e;
    register long x5 __asm__("x5") = f;
    __asm__ volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4), "r"(x5) : "memory");
    return x0;
}

namespace nr {
enum : long {
    Ioctl = 29, Openat = 56, Close = 57, Lseek = 62, Read = 63, Write = 64, Pread64 = 67, Ppoll = 73,
    Readlinkat = 78, ExitGroup = 94, ClockGettime = 113, Kill = 129, Sigaltstack = 132, RtSigaction = 134,
    RtSigprocmask = 135, RtSigreturn = 139, Getpid = 172,
};
}  // namespace nr

// The generic table has no open, readlink or poll: their forms relative to
// a directory (the current one) and with a timeout record stand in.
enum : long { kAT_FDCWD = -100 };
inline long Open(const char* path, int flags, int mode = 0) {
    return Call(nr::Openat, kAT_FDCWD, (long)path, flags, mode);
}
inline long Readlink(const char* path, char* buf, unsigned long n) {
    return Call(nr::Readlinkat, kAT_FDCWD, (long)path, (long)buf, (long)n);
}
// A negative timeout waits without end, as poll's does.
inline long Poll(PollFd* fds, unsigned long n, int timeoutMs) {
    Timespec t{timeoutMs / 1000, timeoutMs % 1000 * 1000000L};
    return Call(nr::Ppoll, (long)fds, (long)n, timeoutMs < 0 ? 0 : (long)&t, 0);
}

// The restorer that a signal action names: the kernel returns from a handler
// through it. The compiler writes no bare functions for this machine, so the
// two instructions are assembled in a group of their own that the linker
// keeps once however many modules include this (and once in a module that
// link-time optimisation made of many).
extern "C" void SignalReturn();
__asm__(".ifndef SignalReturn\n"
        ".pushsection .text.SignalReturn,\"axG\",%progbits,SignalReturn,comdat\n"
        ".globl SignalReturn\n"
        "SignalReturn:\n"
        "\tmov x8, #139\n"
        "\tsvc #0\n"
        ".popsection\n"
        ".endif");
static_assert(nr::RtSigreturn == 139, "the number that SignalReturn spells out");

}  // namespace sys
