// The Viewer behind a paste: 10,000 characters pasted at once (each an
// ordinary key, which only sounds the Viewer's short tone), then ESC or PgDn
// in the same write, on a pseudo-terminal of 80 × 25. The goal: ESC behind
// the paste ends the Viewer within 0.3 s, and PgDn behind it shows the next
// page as soon. Each Linux Viewer image of the build: the host's natively,
// another machine's under qemu-user (an emulator, so its time is for
// information only). Median of 7 runs.
//
//   paste_bench [directory]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pty_program.h"
#include "tests/support/viewer_area.h"
#include "viewer/viewer_image.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Runs = 7;
constexpr double GoalSeconds = 0.3;
const std::string Paste(10000, 'x');

// qemu-user names the machines as the kernel does.
std::string Emulator(const std::string& machine) { return "qemu-" + (machine == "x86-64" ? "x86_64" : machine); }

// Seconds from the write of the paste and the key behind it to the end of
// the Viewer (ESC) or to its next page (PgDn); negative when that did not
// come within 30 seconds.
double BehindThePaste(const std::vector<std::string>& args, bool escape) {
    PtyProgram viewer(args, "", {"TERM=xterm-256color"});
    if (!viewer.WaitFor("Zeile 23")) return -1;
    size_t before = viewer.output.size();
    auto start = Clock::now();
    viewer.Write(Paste + (escape ? "\x1b" : "\x1b[6~"));
    bool done = escape ? viewer.Finish(30000) == 0 : viewer.WaitFor("Zeile 43", 30000, before);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return done ? seconds : -1;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Report(const char* what, double seconds, bool native) {
    if (seconds < 0)
        std::printf("  %-26s %10s\n", what, "no end");
    else
        std::printf("  %-26s %7.3f s  %s\n", what, seconds,
                    native ? (seconds <= GoalSeconds ? "(goal 0.3 s: met)" : "(goal 0.3 s: missed)") : "");
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    std::string document;
    for (int i = 1; i <= 100; ++i) document += "Zeile " + std::to_string(i) + "\r\n";
    document += "\r\n--Ende--\r\n";

    std::printf("The Viewer behind a paste of %zu characters, pseudo-terminal of 80 x 25, median of %d runs\n",
                Paste.size(), Runs);
    for (unsigned i = 0; i < ViewerImageCount; ++i) {
        const ViewerImage& image = *ViewerImages[i];
        // The Windows and DOS files have consoles of their own, not the terminal backend.
        std::string machine = image.machine;
        if (machine != "x86-64" && machine != "aarch64") continue;
        std::string path = dir + "/paste_bench_" + image.machine;
        std::ofstream(path, std::ios::binary)
            << ViewerAreaOf(std::string((const char*)image.bytes, image.size), 0x1E, 0x30) << document;
        chmod(path.c_str(), 0755);
        std::vector<std::string> args{path};
        bool native = i == 0;  // the first image is the host's
        if (!native) {
            std::string emulator = Emulator(image.machine);
            if (std::system(("command -v " + emulator + " >/dev/null").c_str()) != 0) {
                std::printf("%s: %s is not installed\n", image.machine, emulator.c_str());
                std::remove(path.c_str());
                continue;
            }
            args.insert(args.begin(), emulator);
        }
        std::printf("%s, %s:\n", image.machine, native ? "natively" : ("under " + args[0]).c_str());
        for (bool escape : {true, false}) {
            std::vector<double> times;
            for (int run = 0; run < Runs; ++run) times.push_back(BehindThePaste(args, escape));
            Report(escape ? "ESC ends the Viewer" : "PgDn shows the next page", Median(times), native);
        }
        std::remove(path.c_str());
    }
    return 0;
}
