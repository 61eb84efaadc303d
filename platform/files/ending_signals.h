// Work that must be done when a signal ends the program (a temporary file
// removed, a row wiped from the terminal), done from a handler stacked on
// whatever each signal did before. The handler does its work with
// async-signal-safe calls only and then passes the signal on: the action
// that was there before comes back and the signal is raised again to meet
// it, the default action or the next handler down. Handlers are removed in
// the opposite order of their installation, so every one finds below it
// the action it saved.
#pragma once
#include <signal.h>

// The highest signal number: the real-time signals end at 64.
inline constexpr int LastSignalNumber = 64;

// Every signal whose default action ends the process, but SIGKILL (which no
// handler sees) and SIGXFSZ (which the file writers ignore, so that a file
// size limit is reported as a failed write). The real-time signals are
// counted from the kernel's first (32), less the first few, which the C
// library keeps for itself (SIGRTMIN lies above them).
inline constexpr int EndingSignals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
                                        SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT,
                                        SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
inline constexpr int FirstRealTimeSignal = 32;

template <typename Act>
void ForEachEndingSignal(Act act) {
    for (int s : EndingSignals) act(s);
    for (int s = FirstRealTimeSignal; s <= LastSignalNumber; ++s)
        if (s >= SIGRTMIN) act(s);
}

struct EndingSignalHandler {
    void (*handler)(int);  // does its work, then calls PassOnEndingSignal
    struct sigaction previous[LastSignalNumber + 1] = {};
    bool installed = false;
};

// Puts the handler on every signal of ForEachEndingSignal. A signal ignored
// at the start (nohup) stays ignored. Every signal is blocked while the handler runs. Nothing when it
// is installed already.
void InstallEndingSignalHandler(EndingSignalHandler& h);
// Puts back the actions from before, where the handler is still in place.
void RemoveEndingSignalHandler(EndingSignalHandler& h);
// From inside the handler: the action from before back, and the signal
// raised again. It waits for the handler's end, being blocked, and then
// meets that action; a fault signal meets it when the faulting instruction
// runs again.
void PassOnEndingSignal(const EndingSignalHandler& h, int signal);
