// The Viewer writing its document as text, beside cat of the same bytes: one
// generated document of 1 GiB (or the given size) of German text with
// umlauts, into a file and into a pipe. cat copies a file into a file inside
// the kernel (copy_file_range), without the bytes passing through it; cat
// into a pipe and a second cat into the file pass them through user space
// once, as the Viewer does. The goal is half of cat's speed to a
// file; the Viewer turns every byte into UTF-8 (umlauts into two bytes) and
// every CR LF into an LF on the way, cat only copies.
//
//   pipe_bench [directory] [megabytes]
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "viewer/file_layout.h"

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

// The best of three runs of a shell command, in seconds.
double BestOfThree(const std::string& command) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "failed: %s\n", command.c_str());
            std::exit(1);
        }
        double s = std::chrono::duration<double>(Clock::now() - start).count();
        if (s < best) best = s;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::string directory = argc > 1 ? argv[1] : "/tmp";
    unsigned long long megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    std::string base = directory + "/brevikon-pipe-bench-" + std::to_string(getpid());
    std::string document = base + ".txt", program = base + ".EXE", out = base + ".out";

    std::ifstream imageFile(VIEWER_IMAGE, std::ios::binary);
    std::string area((std::istreambuf_iterator<char>(imageFile)), {});
    if (area.empty() || area.size() > ViewerImageLimit) {
        std::fprintf(stderr, "no Viewer image at %s\n", VIEWER_IMAGE);
        return 1;
    }
    area.resize(TextColourOffset, ' ');
    area += '\x1E';
    area += '\x70';
    {
        std::string text = GenerateText(megabytes << 20);
        std::ofstream(document, std::ios::binary) << text;
        std::ofstream(program, std::ios::binary) << area << text;
        std::printf("document: %.1f MiB of text, %s\n", (double)text.size() / (1 << 20), directory.c_str());
        chmod(program.c_str(), 0755);
    }
    struct stat st;
    stat(document.c_str(), &st);
    double mib = (double)st.st_size / (1 << 20);

    auto report = [&](const char* what, double seconds) {
        std::printf("  %-28s %7.2f s  %8.0f MiB/s\n", what, seconds, mib / seconds);
        return seconds;
    };
    double cat = report("cat to a file", BestOfThree("cat '" + document + "' > '" + out + "'"));
    // The bytes through user space once, as the Viewer's pass them.
    double copy = report("cat | cat to a file", BestOfThree("cat '" + document + "' | cat > '" + out + "'"));
    double viewer = report("Viewer to a file", BestOfThree("'" + program + "' > '" + out + "'"));
    stat(out.c_str(), &st);
    std::printf("  (the Viewer's text: %.1f MiB of UTF-8)\n", (double)st.st_size / (1 << 20));
    report("cat into a pipe", BestOfThree("cat '" + document + "' | cat > /dev/null"));
    report("Viewer into a pipe", BestOfThree("'" + program + "' | cat > /dev/null"));
    std::printf("Viewer to a file: %.2f x the speed of cat (goal: at least 0.5), %.2f x cat | cat\n", cat / viewer,
                copy / viewer);

    unlink(document.c_str());
    unlink(program.c_str());
    unlink(out.c_str());
    return 0;
}
