// The Viewer writing its document as text, beside cat of the same bytes: one
// generated document of 1 GiB (or the given size) of German text with
// umlauts, into a file and into a pipe. cat copies a file into a file inside
// the kernel (copy_file_range), without the bytes passing through it; cat
// into a pipe and a second cat into the file pass them through user space
// once, as the Viewer does. The goal is half of cat's speed to a
// file; the Viewer turns every byte into UTF-8 (umlauts into two bytes) and
// every CR LF into an LF on the way, cat only copies.
//
// The commands take turns, round after round, so that a busy moment of the
// machine falls on all of them alike; each one's figure is its median.
//
//   pipe_bench [directory] [megabytes] [rounds]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/viewer_area.h"

namespace {

using Clock = std::chrono::steady_clock;

// German words; about one in eight has an umlaut or ß, as in running text.
const char* const Words[] = {
    "der", "die", "das", "und", "ein", "eine", "mit", "von", "auf", "den", "dem", "nicht", "sich", "auch",
    "Haus", "Garten", "Wasser", "Bahnhof", "Fenster", "Abend", "Morgen", "Winter", "Sommer", "Zeitung",
    "schnell", "langsam", "heute", "gestern", "immer", "wieder", "zwischen", "unter", "Bericht", "Termin",
    "f\x81r", "\x81" "ber", "Stra\xE1" "e", "gr\x94\xE1" "er", "M\x84rz",
};
constexpr unsigned WordCount = sizeof Words / sizeof Words[0];

// Lines of 20 to 80 characters of words, every 50th one empty, CR LF after
// each, as the Converter writes them, with its closing lines.
std::string GenerateText(unsigned long long bytes) {
    std::string text;
    text.reserve(bytes + 256);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    unsigned long long lines = 0;
    while (text.size() < bytes) {
        std::string line;
        if (++lines % 50) {
            unsigned width = 20 + next() % 61;
            while (line.size() < width) {
                const char* w = Words[next() % WordCount];
                if (line.size() + std::char_traits<char>::length(w) + 1 > 80) break;
                if (!line.empty()) line += ' ';
                line += w;
            }
        }
        text += line;
        text += "\r\n";
    }
    return text + "\r\n--Ende--\r\n";
}

std::string Document, Program, Out;

void RemoveFiles() {
    unlink(Document.c_str());
    unlink(Program.c_str());
    unlink(Out.c_str());
}

// One run of a shell command, in seconds. The output file of the last run
// goes first, outside the time: a command that overwrote it would pay for
// giving up its pages.
double Run(const std::string& command) {
    unlink(Out.c_str());
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        RemoveFiles();
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string directory = argc > 1 ? argv[1] : "/tmp";
    unsigned long long megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    if (rounds < 1) rounds = 1;
    std::string base = directory + "/brevikon-pipe-bench-" + std::to_string(getpid());
    Document = base + ".txt", Program = base + ".EXE", Out = base + ".out";

    std::ifstream imageFile(VIEWER_IMAGE, std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(imageFile)), {});
    if (image.empty() || image.size() > ViewerImageLimit) {
        std::fprintf(stderr, "no Viewer image at %s\n", VIEWER_IMAGE);
        return 1;
    }
    {
        std::string text = GenerateText(megabytes << 20);
        std::ofstream(Document, std::ios::binary) << text;
        std::ofstream(Program, std::ios::binary) << ViewerAreaOf(image, 0x1E, 0x70) << text;
        std::printf("document: %.1f MiB of text, %s, median of %d interleaved rounds\n",
                    (double)text.size() / (1 << 20), directory.c_str(), rounds);
        chmod(Program.c_str(), 0755);
    }
    struct stat st;
    stat(Document.c_str(), &st);
    double mib = (double)st.st_size / (1 << 20);

    auto quoted = [](const std::string& path) { return "'" + path + "'"; };
    const struct {
        const char* what;
        std::string command;
    } commands[] = {
        {"cat to a file", "cat " + quoted(Document) + " > " + quoted(Out)},
        // The bytes through user space once, as the Viewer's pass them.
        {"cat | cat to a file", "cat " + quoted(Document) + " | cat > " + quoted(Out)},
        {"Viewer to a file", quoted(Program) + " > " + quoted(Out)},
        {"cat into a pipe", "cat " + quoted(Document) + " | cat > /dev/null"},
        {"Viewer into a pipe", quoted(Program) + " | cat > /dev/null"},
    };
    constexpr int Count = sizeof commands / sizeof commands[0];
    std::vector<double> times[Count];
    for (int round = 0; round < rounds; ++round)
        for (int c = 0; c < Count; ++c) times[c].push_back(Run(commands[c].command));
    double median[Count];
    for (int c = 0; c < Count; ++c) {
        median[c] = Median(times[c]);
        std::printf("  %-22s %7.2f s  %8.0f MiB/s   (best %.2f s)\n", commands[c].what, median[c], mib / median[c],
                    *std::min_element(times[c].begin(), times[c].end()));
    }
    Run(commands[2].command);
    stat(Out.c_str(), &st);
    std::printf("  (the Viewer's text: %.1f MiB of UTF-8)\n", (double)st.st_size / (1 << 20));
    std::printf("Viewer to a file: %.2f x the speed of cat to a file (goal: at least 0.5), %.2f x cat | cat\n",
                median[0] / median[2], median[1] / median[2]);
    std::printf("Viewer into a pipe: %.2f x the speed of cat into a pipe\n", median[3] / median[4]);
    RemoveFiles();
    return 0;
}
