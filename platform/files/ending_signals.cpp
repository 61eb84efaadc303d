#include "platform/files/ending_signals.h"

#include <string.h>

namespace {

// Every signal whose default action ends the process, but SIGXFSZ. The
// real-time signals are counted from the kernel's first (32).
constexpr int EndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
                                 SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT,
                                 SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
constexpr int FirstRealTimeSignal = 32;

template <typename Act>
void ForEachEndingSignal(Act act) {
    for (int s : EndingSignals) act(s);
    for (int s = FirstRealTimeSignal; s <= LastSignalNumber; ++s)
        if (s >= SIGRTMIN) act(s);  // the C library keeps the first few for itself
}

}  // namespace

void InstallEndingSignalHandler(EndingSignalHandler& h) {
    if (h.installed) return;
    h.installed = true;
    ForEachEndingSignal([&h](int s) {
        struct sigaction a;
        memset(&a, 0, sizeof a);
        a.sa_handler = h.handler;
        a.sa_flags = SA_RESETHAND;
        sigfillset(&a.sa_mask);
        if (sigaction(s, nullptr, &h.previous[s]) != 0) return;
        if (h.previous[s].sa_handler == SIG_IGN) return;
        sigaction(s, &a, nullptr);
    });
}

void RemoveEndingSignalHandler(EndingSignalHandler& h) {
    if (!h.installed) return;
    h.installed = false;
    ForEachEndingSignal([&h](int s) {
        struct sigaction current;
        if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == h.handler)
            sigaction(s, &h.previous[s], nullptr);
    });
}

void PassOnEndingSignal(const EndingSignalHandler& h, int signal) {
    sigaction(signal, &h.previous[signal], nullptr);
    raise(signal);
}
