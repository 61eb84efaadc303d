// The list of ending signals held against what the kernel does: each signal
// is sent, at its default action, to a child of its own.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include <gtest/gtest.h>

#include "platform/files/ending_signals.h"

namespace {

// Whether the signal's default action ends a process: it is sent to a child
// that has it at its default and unblocked (whatever the test inherited); a
// child that stops instead is ended here.
bool DefaultActionEnds(int signal) {
    pid_t pid = fork();
    if (pid == 0) {
        rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        struct sigaction a = {};
        a.sa_handler = SIG_DFL;
        sigaction(signal, &a, nullptr);  // refused for the C library's own, which stay at the default
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        kill(getpid(), signal);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

TEST(EndingSignals, AreEverySignalWhoseDefaultActionEndsTheProcess) {
    std::set<int> listed;
    ForEachEndingSignal([&listed](int s) { EXPECT_TRUE(listed.insert(s).second) << "twice: " << s; });
    std::set<int> ending;
    for (int s = 1; s <= LastSignalNumber; ++s) {
        bool keptByTheLibrary = s >= FirstRealTimeSignal && s < SIGRTMIN;
        if (s != SIGKILL && s != SIGXFSZ && !keptByTheLibrary && DefaultActionEnds(s)) ending.insert(s);
    }
    EXPECT_EQ(listed, ending);
    EXPECT_TRUE(DefaultActionEnds(SIGXFSZ));  // left out on purpose, not by mistake
}

}  // namespace
