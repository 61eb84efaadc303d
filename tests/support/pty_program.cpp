/*
 * Forks a child onto a new pseudo-terminal and talks to it through the master side. Collect does
 * the reading and appends to output; WaitFor and Finish loop around it against a deadline on the
 * steady clock, so a text split over two reads is still found. status_ stays at -1 until Finish
 * has reaped the child, and the destructor goes by that to decide whether there is still a process
 * to kill.
 */
#include "tests/support/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0, because poll takes a negative timeout as no limit at all.
int MillisecondsLeft(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? (int)left : 0;
}

}  // namespace

PtyProgram::PtyProgram(const std::vector<std::string>& args, const std::string& queuedInput,
                       const std::vector<std::string>& environment, int columns, int rows) {
    winsize size{(unsigned short)rows, (unsigned short)columns, 0, 0};
    // The child starts the program once the parent has queued the input.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
        // The queued bytes move into the terminal's input queue on their
        // own time: the program starts once all of them are there.
        int queued = 0;
        // Gives up after 5000 sleeps of 1 ms and starts the program with what has arrived. With
        // nothing queued the loop ends at once, as 0 < 0 is false.
        for (int i = 0; i < 5000 && ioctl(0, FIONREAD, &queued) == 0 && queued < (int)queuedInput.size(); ++i)
            usleep(1000);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        unsetenv("TERM");
        unsetenv("NO_COLOR");
        unsetenv("COLORTERM");
        // putenv keeps the pointer, not a copy; the strings live in the child's memory until
        // execvp. Coming after the removals, `environment` can set TERM again.
        for (const auto& e : environment) putenv(const_cast<char*>(e.c_str()));
        execvp(argv[0], argv.data());
        // Reached only if execvp failed. _exit skips the exit handlers and stdio buffers inherited
        // from the test process.
        _exit(127);
    }
    if (pid_ < 0 || queuedInput.empty()) return;
    // The modes of the terminal are set through its other side.
    termios raw;
    tcgetattr(master_, &raw);
    cfmakeraw(&raw);
    tcsetattr(master_, TCSANOW, &raw);
    Write(queuedInput);
}

PtyProgram::~PtyProgram() {
    // Once Finish has reaped the child, its number may belong to another process and must not be
    // signalled.
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtyProgram::Write(const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        // write may take only part of the bytes, so the loop goes on from there; an error drops
        // the rest silently.
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += (size_t)n;
    }
}

bool PtyProgram::Collect(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    // Running out of time also gives true: false is kept for the end of the program, and the
    // callers watch their own deadline.
    if (poll(&fd, 1, timeoutMs) <= 0) return true;
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // EIO once the program has ended
    output.append(buffer, (size_t)n);
    return true;
}

bool PtyProgram::WaitFor(const std::string& text, int timeoutMs, size_t from) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto found = [&] { return text.empty() ? output.size() > from : output.find(text, from) != std::string::npos; };
    for (;;) {
        if (found()) return true;
        int left = MillisecondsLeft(end);
        if (!left || !Collect(left)) return found();
    }
}

int PtyProgram::Finish(int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (MillisecondsLeft(end) && Collect(MillisecondsLeft(end))) {
    }
    if (status_ >= 0) return status_;
    int s = 0;
    if (waitpid(pid_, &s, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &s, 0);
    }
    // Exit code 3 gives 3; an end by SIGKILL (9) gives 137.
    status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    return status_;
}

PtyRun RunOnPty(const std::vector<std::string>& args, const std::string& input,
                const std::vector<std::string>& environment) {
    PtyProgram program(args, "", environment);
    // The empty text is found with the first byte of output; if none comes, the input is never
    // written.
    if (!input.empty() && program.WaitFor("")) program.Write(input);
    int status = program.Finish();
    return PtyRun{program.output, status};
}
