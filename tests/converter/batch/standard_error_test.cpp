#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "converter/batch/standard_error.h"

namespace {

std::atomic<bool> alarmRan{false};
void OnAlarm(int) { alarmRan = true; }

}  // namespace

// Standard error is a full pipe, so the write blocks, and a signal whose
// handler does not restart system calls ends it with EINTR before a byte is
// taken: the message must still arrive whole once the reader drains the pipe.
TEST(StandardError, WriteInterruptedBySignalIsRetried) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    std::string filler(4096, 'x');
    size_t filled = 0;
    for (ssize_t w; (w = write(fds[1], filler.data(), filler.size())) > 0;) filled += (size_t)w;
    fcntl(fds[1], F_SETFL, 0);

    struct sigaction action {}, previous{};
    action.sa_handler = OnAlarm;  // no SA_RESTART
    sigaction(SIGALRM, &action, &previous);
    sigset_t alarm, old;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, &old);  // the reader inherits the block: the writer gets the signal
    std::string drained;
    std::thread reader([&] {
        while (!alarmRan) usleep(1000);
        usleep(20000);  // the writer is back in write() by now
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) drained.append(buffer, (size_t)n);
    });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);

    int savedError = dup(STDERR_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    itimerval timer{};
    timer.it_value.tv_usec = 30000;
    setitimer(ITIMER_REAL, &timer, nullptr);
    const std::string message = "brevikon: a.txt: Lesefehler\n";
    WriteStandardError(message.data(), message.size());
    dup2(savedError, STDERR_FILENO);  // closes the pipe's last write end: the reader sees its end
    close(savedError);
    reader.join();
    close(fds[0]);
    sigaction(SIGALRM, &previous, nullptr);

    EXPECT_TRUE(alarmRan);
    ASSERT_EQ(drained.size(), filled + message.size());
    EXPECT_EQ(drained.substr(filled), message);
}
