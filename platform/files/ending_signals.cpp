#include "platform/files/ending_signals.h"

#include <string.h>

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
