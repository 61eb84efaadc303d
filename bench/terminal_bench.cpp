// The terminal backend's figures: bytes and time to bring a terminal up to
// date after a full-page change and after a one-cell change; a burst of
// 1,000,000 cell writes with a terminal attached and without one (with
// coalesced drawing the two differ by a small constant); the CPU time of a
// program idly waiting for a key.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal/terminal_output.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void RenderFigures(ColourMode mode, const char* name) {
    std::vector<uint16_t> a(PageCells), b(PageCells);
    for (int i = 0; i < PageCells; ++i) {
        a[i] = (uint16_t)(((i * 7) & 0x7F) << 8 | (i % 256));
        b[i] = (uint16_t)((((i * 7) & 0x7F) ^ 0x11) << 8 | ((i + 1) % 256));
    }
    std::vector<uint8_t> out(RenderBufferSize);
    TerminalView view;
    ForgetView(view);
    CursorState cursor{26, 1, 6, 7};
    RenderPage(view, a.data(), cursor, mode, out.data());

    const int rounds = 2000;
    size_t fullBytes = 0;
    auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) fullBytes = RenderPage(view, (r & 1 ? a : b).data(), cursor, mode, out.data());
    double full = Seconds(start) / rounds;

    size_t cellBytes = 0;
    start = Clock::now();
    for (int r = 0; r < rounds * 50; ++r) {
        a[1000] ^= 0x0101;
        cellBytes = RenderPage(view, a.data(), cursor, mode, out.data());
    }
    double cell = Seconds(start) / (rounds * 50);
    printf("%-22s full page: %6zu bytes %8.1f us   one cell: %3zu bytes %6.2f us\n", name, fullBytes, full * 1e6,
           cellBytes, cell * 1e6);
}

struct Run {
    double seconds;
    size_t bytes;
    double cpuMs;
};

// Runs the program with a pseudo-terminal of 80 × 25 as its terminal (or
// /dev/null for input and output); reads everything it writes. With
// idleMs, the program is left alone that long and then gets the key.
Run RunProgram(const std::vector<std::string>& args, bool terminal, int idleMs = 0, const char* key = "q") {
    auto start = Clock::now();
    int master = -1;
    pid_t pid;
    if (terminal) {
        winsize size{25, 80, 0, 0};
        pid = forkpty(&master, nullptr, nullptr, &size);
    } else {
        pid = fork();
    }
    if (pid == 0) {
        if (!terminal) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
        }
        setenv("TERM", "xterm", 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run run{0, 0, 0};
    bool keySent = idleMs == 0;
    auto keyAt = Clock::now() + std::chrono::milliseconds(idleMs);
    while (master >= 0) {
        pollfd fd{master, POLLIN, 0};
        int r = poll(&fd, 1, 10);
        if (r > 0) {
            char buffer[65536];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            run.bytes += (size_t)n;
        }
        if (!keySent && Clock::now() >= keyAt) {
            if (write(master, key, 1) != 1) break;
            keySent = true;
        }
    }
    int status;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (master >= 0) close(master);
    run.seconds = Seconds(start);
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return run;
}

Run Median(const std::vector<std::string>& args, bool terminal) {
    std::vector<Run> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(RunProgram(args, terminal));
    std::sort(runs.begin(), runs.end(), [](const Run& x, const Run& y) { return x.seconds < y.seconds; });
    return runs[2];
}

}  // namespace

int main() {
    printf("Rendering a page (renderer alone):\n");
    RenderFigures(ColourMode::Palette, "16 colours");
    RenderFigures(ColourMode::Exact, "24-bit colours");
    RenderFigures(ColourMode::Monochrome, "monochrome");

    const std::string probe = BREVIKON_PROBE;
    printf("\n1,000,000 cell writes (median of 5 runs):\n");
    Run without = Median({probe, "burst", "1000000"}, false);
    Run with = Median({probe, "burst", "1000000"}, true);
    printf("  without a terminal: %7.1f ms\n", without.seconds * 1e3);
    printf("  with a terminal:    %7.1f ms, %zu bytes written\n", with.seconds * 1e3, with.bytes);
    printf("  difference:         %7.1f ms\n", (with.seconds - without.seconds) * 1e3);

    printf("\nIdle, waiting for a key for 2 s:\n");
    Run wait = RunProgram({probe, "wait"}, true, 2000);
    printf("  key read:           %6.1f ms CPU in %.1f s\n", wait.cpuMs, wait.seconds);
    Run demo = RunProgram({BREVIKON_DEMO}, true, 2000, "\x1b");  // its polling loop, with a mouse present
    printf("  console demo:       %6.1f ms CPU in %.1f s\n", demo.cpuMs, demo.seconds);
    return 0;
}
