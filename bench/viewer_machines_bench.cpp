// Each Viewer image of the build, a row per system and machine: its size,
// and the time from starting a self-listing file made from it to its first
// page, on a pseudo-terminal of 80 × 25. The host's image runs natively,
// another Linux machine's under qemu-user, the Windows image under wine (in
// the build tree's prefix, made first when it is missing); an emulator's or
// wine's time is for information only, beside the native one. Median of 15
// runs. The DOS image runs under DOSBox, from the shell's start of the
// program (before DOS loads it) to the page it shows when it takes its
// first key, as the tests' key feeder sees them, at two speeds: 3000
// instructions a millisecond, what DOSBox gives a real-mode program by
// default (about a 386), and 100,000 (a Pentium); median of 7 sessions,
// each of which takes about a second.
//
//   viewer_machines_bench [directory]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/dosbox_session.h"
#include "tests/support/viewer_area.h"
#include "viewer/viewer_image.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Runs = 15;

// How a file of the image starts here: the words in front of its path and
// what they are, or why it cannot start (empty words and a reason).
struct Start {
    std::vector<std::string> words;
    std::string how;
};

Start StartFor(const ViewerImage& image, bool host) {
    if (host) return {{}, "natively"};
    std::string machine = image.machine;
    if (machine == "windows") {
        if (std::system("command -v wine >/dev/null") != 0) return {{}, "wine: not installed"};
        std::string prefix = BREVIKON_WINE_PREFIX;
        if (std::system((std::string(BREVIKON_WINE_PREFIX_SCRIPT) + " " + prefix).c_str()) != 0)
            return {{}, "wine: no prefix"};
        return {{"env", "WINEPREFIX=" + prefix, "WINEDEBUG=-all", "wine"}, "under wine"};
    }
    // qemu-user names the machines as the kernel does.
    std::string emulator = "qemu-" + (machine == "x86-64" ? "x86_64" : machine);
    if (std::system(("command -v " + emulator + " >/dev/null").c_str()) != 0) return {{}, emulator + ": not installed"};
    return {{emulator}, "under " + emulator};
}

// Seconds to the first page (the text of the page's last row written), or
// a negative value when it did not come within 10 seconds.
double FirstPage(const std::vector<std::string>& args) {
    int master = -1;
    winsize size{25, 80, 0, 0};
    auto start = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    std::string seen;
    double seconds = -1;
    char buffer[65536];
    while (std::chrono::duration<double>(Clock::now() - start).count() < 10) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) continue;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, (size_t)n);
        if (seen.find("Zeile 23") != std::string::npos) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
    }
    if (write(master, "\x1b", 1) != 1) kill(pid, SIGTERM);
    for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 20) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    return seconds;
}

constexpr int DosboxRuns = 7;

// A row of the table: the median of the times (negative ones for runs that
// showed no page), or "-" with the reason where the image cannot start.
void PrintRow(const ViewerImage& image, const std::string& started, std::vector<double> times) {
    if (times.empty()) {
        std::printf("%-9s %6u B   %-20s %10s\n", image.machine, image.size, started.c_str(), "-");
        return;
    }
    std::sort(times.begin(), times.end());
    double median = times[times.size() / 2];
    if (median < 0)
        std::printf("%-9s %6u B   %-20s %10s\n", image.machine, image.size, started.c_str(), "no page");
    else
        std::printf("%-9s %6u B   %-20s %7.1f ms\n", image.machine, image.size, started.c_str(), median * 1000);
}

// The DOS image's row: its first page under DOSBox at this speed.
void DosboxRow(const ViewerImage& image, const std::string& dir, const std::string& document, int cycles) {
    std::string started = "DOSBox, " + std::to_string(cycles) + "/ms";
    if (!DosboxMissing().empty()) {
        PrintRow(image, started, {});
        return;
    }
    std::string session = dir + "/viewer_machines_bench_dos";
    mkdir(session.c_str(), 0755);
    std::string path = session + "/HANDBUCH.EXE";
    std::ofstream(path, std::ios::binary) << ViewerAreaOf(std::string((const char*)image.bytes, image.size), 0x1E, 0x30)
                                          << document;
    std::vector<double> times;
    for (int run = 0; run < DosboxRuns; ++run) {
        std::vector<DosPage> pages =
            RunInDosbox(session, "HANDBUCH.EXE", {KeyWord(27, 1)}, "svga_s3", "fixed " + std::to_string(cycles));
        times.push_back(pages.size() >= 2 && pages[1].kind == 'K' ? pages[1].seconds - pages[0].seconds : -1);
    }
    PrintRow(image, started, times);
    std::system(("rm -rf " + session).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    std::string document;
    for (int i = 1; i <= 100; ++i) document += "Zeile " + std::to_string(i) + "\r\n";
    document += "\r\n--Ende--\r\n";

    std::printf("Viewer images: first page on a pseudo-terminal of 80 x 25, median of %d runs\n", Runs);
    std::printf("%-9s %8s   %-20s %10s\n", "system", "size", "started", "first page");
    for (unsigned i = 0; i < ViewerImageCount; ++i) {
        const ViewerImage& image = *ViewerImages[i];
        if (std::string(image.machine) == "dos") {
            for (int cycles : {3000, 100000}) DosboxRow(image, dir, document, cycles);
            continue;
        }
        std::string path = dir + "/viewer_machines_bench_" + image.machine;
        std::string area = ViewerAreaOf(std::string((const char*)image.bytes, image.size), 0x1E, 0x30);
        std::ofstream(path, std::ios::binary) << area << document;
        chmod(path.c_str(), 0755);

        // The first image is the host's.
        Start start = StartFor(image, i == 0);
        if (i > 0 && start.words.empty()) {
            PrintRow(image, start.how, {});
            std::remove(path.c_str());
            continue;
        }
        std::vector<std::string> args = start.words;
        args.push_back(path);
        std::vector<double> times;
        for (int run = 0; run < Runs; ++run) times.push_back(FirstPage(args));
        PrintRow(image, start.how, times);
        std::remove(path.c_str());
    }
    return 0;
}
