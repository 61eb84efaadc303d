// The kernel's entry on x86-64 Linux: the system-call numbers of this
// machine, the syscall instruction with its registers, the calls whose form
// differs between machines, and the return from a signal handler. Included
// by syscalls.h only; the build puts this machine's folder on the include
// path.
#pragma once

namespace sys {

// One overload per number of arguments, so that a call loads only the
// registers it passes (the Viewer's image counts every byte). The kernel
// takes the number in rax, the arguments in rdi, rsi, rdx, r10, r8, r9, and
// overwrites rcx and r11. Calls of three or more arguments stay out of line:
// one copy of the instruction and its register moves serves every caller
// (the Viewer's image came out 23 bytes smaller than with each call inline).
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
[[gnu::noinline]] inline long Call(long n, long a, long b, long c) {
    long ret;
    __asm__ volatile("syscall" : "=a"(ret) : "a"(n), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return ret;
}
[[gnu::noinline]] inline long Call(long n, long a, long b, long c, long d, long e = 0, long f = 0) {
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

namespace nr {
enum : long {
    Read = 0, Write = 1, Open = 2, Close = 3, Poll = 7, Lseek = 8, RtSigaction = 13,
    RtSigprocmask = 14, RtSigreturn = 15, Ioctl = 16, Pread64 = 17, Getpid = 39, Kill = 62,
    Exit = 60, Readlink = 89, Sigaltstack = 131, ClockGettime = 228, ExitGroup = 231,
};
}  // namespace nr

// x86-64 keeps the calls that take a path relative to the current directory
// and the poll with a timeout in milliseconds.
inline long Open(const char* path, int flags, int mode = 0) { return Call(nr::Open, (long)path, flags, mode); }
inline long Readlink(const char* path, char* buf, unsigned long n) {
    return Call(nr::Readlink, (long)path, (long)buf, (long)n);
}
inline long Poll(PollFd* fds, unsigned long n, int timeoutMs) { return Call(nr::Poll, (long)fds, (long)n, timeoutMs); }

// The restorer that a signal action names: the kernel returns from a handler
// through it.
[[gnu::naked]] inline void SignalReturn() { __asm__("mov $15, %eax\n\tsyscall"); }
static_assert(nr::RtSigreturn == 15, "the number that SignalReturn spells out");

}  // namespace sys
