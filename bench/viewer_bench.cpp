// The Viewer beside less on one generated document of 1 GiB (or the given
// size): time to the first page, time for End, time for a search that finds
// nothing, peak memory, bytes sent to the terminal for a one-row scroll and
// for a page, and CPU time while idle. Both programs run on a pseudo-terminal
// of 80 × 25; less reads the document as a text file, the Viewer as the
// self-listing file it is part of. The Viewer image's size is printed too.
//
//   viewer_bench [directory] [megabytes]
#include <fcntl.h>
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
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "viewer/file_layout.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

const char* const Words[] = {
    "der", "die", "das", "und", "ein", "eine", "mit", "von", "auf", "den", "dem", "nicht", "sich", "auch",
    "Haus", "Garten", "Wasser", "Strasse", "Bahnhof", "Fenster", "Abend", "Morgen", "Winter", "Sommer",
    "schnell", "langsam", "gross", "klein", "heute", "gestern", "immer", "wieder", "zwischen", "unter",
    "Bericht", "Zeitung", "Ordnung", "Rechnung", "Lieferung", "Vertrag", "Kunde", "Auftrag", "Termin",
    "Erde", "Ebene", "Eimer", "Esel", "Ecke", "Ende", "Eltern", "Essen", "Eintrag", "Erfolg", "Zahl",
    "zeigt", "gibt", "nimmt", "bringt", "stellt", "sucht", "findet", "liest", "schreibt", "rechnet",
};
constexpr unsigned WordCount = sizeof Words / sizeof Words[0];

// Lines of 1 to 80 characters of words, every 50th one empty, CR LF after
// each, as the Converter writes them; the first and the last line are told
// apart from the rest.
std::string GenerateText(unsigned long long bytes) {
    std::string text = "Anfang des Dokuments\r\n";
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
                if (line.size() + std::strlen(w) + 1 > 80) break;
                if (!line.empty()) line += ' ';
                line += w;
            }
        }
        text += line;
        text += "\r\n";
    }
    return text + "Schluss des Dokuments\r\n\r\n--Ende--\r\n";
}

struct Program {
    pid_t pid = -1;
    int master = -1;
};

Program Start(const std::vector<std::string>& args) {
    Program p;
    winsize size{25, 80, 0, 0};
    p.pid = forkpty(&p.master, nullptr, nullptr, &size);
    if (p.pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        setenv("LESS", "", 1);
        setenv("LESSHISTFILE", "-", 1);
        unsetenv("NO_COLOR");
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return p;
}

// Reads what the program writes until the text appears (or, with an empty
// text, until it has been quiet for quietMs); gives the bytes read.
size_t Read(const Program& p, const std::string& text, int quietMs = 300, int timeoutMs = 600000) {
    std::string seen;
    auto start = Clock::now();
    char buffer[65536];
    for (;;) {
        pollfd fd{p.master, POLLIN, 0};
        int wait = text.empty() ? quietMs : 100;
        int ready = poll(&fd, 1, wait);
        if (ready > 0) {
            ssize_t n = read(p.master, buffer, sizeof buffer);
            if (n <= 0) return seen.size();
            seen.append(buffer, (size_t)n);
            if (!text.empty() && seen.find(text) != std::string::npos) return seen.size();
        } else if (text.empty()) {
            return seen.size();
        }
        if (Seconds(start) * 1000 > timeoutMs) {
            std::fprintf(stderr, "timed out waiting for \"%s\"\n", text.c_str());
            return seen.size();
        }
    }
}

void Send(const Program& p, const std::string& keys) {
    if (write(p.master, keys.data(), keys.size()) != (ssize_t)keys.size()) std::perror("write");
}

long PeakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), {});
    std::string rest = all.substr(all.rfind(')') + 2);
    std::vector<std::string> fields;
    size_t at = 0;
    while (at < rest.size()) {
        size_t space = rest.find(' ', at);
        fields.push_back(rest.substr(at, space - at));
        if (space == std::string::npos) break;
        at = space + 1;
    }
    // utime and stime are fields 14 and 15 of the whole line (11 and 12 here).
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / (double)sysconf(_SC_CLK_TCK);
}

struct Keys {
    std::string down, page, end, home, quit;
    std::string search(const std::string& term) const { return searchPrefix + term + "\r"; }
    std::string searchPrefix, searchPrompt, notFound;
};

struct Figures {
    double firstPage, end, search, idleCpu;
    size_t rowBytes, pageBytes;
    long peakKb;
};

Figures Measure(const std::vector<std::string>& command, const Keys& keys, const std::string& term) {
    Figures f{};
    auto start = Clock::now();
    Program p = Start(command);
    Read(p, "Anfang des Dokuments");
    f.firstPage = Seconds(start);
    Read(p, "");
    Send(p, keys.down);
    f.rowBytes = Read(p, "");
    Send(p, keys.page);
    f.pageBytes = Read(p, "");
    double cpu = CpuSeconds(p.pid);
    usleep(3000000);
    f.idleCpu = (CpuSeconds(p.pid) - cpu) / 3.0;
    start = Clock::now();
    Send(p, keys.end);
    Read(p, "--Ende--");
    f.end = Seconds(start);
    Read(p, "");
    Send(p, keys.home);
    // Only changed cells are sent, so the first line need not come as one
    // text: the page is back when the output has gone quiet.
    Read(p, "");
    if (!keys.searchPrompt.empty()) {
        Send(p, keys.searchPrefix);
        Read(p, keys.searchPrompt);
        Read(p, "");
        start = Clock::now();
        Send(p, term + "\r");
    } else {
        start = Clock::now();
        Send(p, keys.search(term));
    }
    Read(p, keys.notFound);
    f.search = Seconds(start);
    Read(p, "", 600);
    f.peakKb = PeakKilobytes(p.pid);
    Send(p, keys.quit);
    Read(p, "", 300, 5000);
    kill(p.pid, SIGTERM);
    waitpid(p.pid, nullptr, 0);
    close(p.master);
    return f;
}

void Print(const char* name, const Figures& f) {
    std::printf("%-8s %10.3f s %10.3f s %10.3f s %9.1f MiB %9zu B %9zu B %8.2f %%\n", name, f.firstPage, f.end,
                f.search, f.peakKb / 1024.0, f.rowBytes, f.pageBytes, f.idleCpu * 100);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    unsigned long long megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    std::string image = VIEWER_IMAGE;
    std::ifstream in(image, std::ios::binary);
    std::string viewer((std::istreambuf_iterator<char>(in)), {});
    if (viewer.empty() || viewer.size() > ViewerImageLimit) {
        std::fprintf(stderr, "no Viewer image at %s\n", image.c_str());
        return 1;
    }

    std::printf("Viewer image: %zu bytes\n", viewer.size());
    std::printf("Generating a document of %llu MiB in %s ...\n", megabytes, dir.c_str());
    std::fflush(stdout);
    std::string text = GenerateText(megabytes << 20);
    std::string textPath = dir + "/viewer_bench.txt", selfListing = dir + "/viewer_bench.exe";
    {
        std::ofstream(textPath, std::ios::binary).write(text.data(), (std::streamsize)text.size());
        std::string area = viewer + std::string(TextColourOffset - viewer.size(), ' ') + "\x1e\x30";
        std::ofstream out(selfListing, std::ios::binary);
        out.write(area.data(), (std::streamsize)area.size());
        out.write(text.data(), (std::streamsize)text.size());
    }
    chmod(selfListing.c_str(), 0755);
    std::printf("%llu lines, %zu bytes of text\n\n", (unsigned long long)std::count(text.begin(), text.end(), '\n'),
                text.size());
    text.clear();
    text.shrink_to_fit();

    // A term that no line holds, beginning with a letter that many do.
    const std::string term = "Eisvogelnest";
    Keys viewerKeys{"\x1b[B", "\x1b[6~", "\x1b[F", "\x1b[H", "\x1b", "\x1b[18~", "Suchen nach", "--Ende--"};
    Keys lessKeys{"\x1b[B", "\x1b[6~", "G", "g", "q", "/", "", "Pattern not found"};

    // The files are read once before, so that both programs find them in the page cache.
    std::system(("cat " + textPath + " " + selfListing + " > /dev/null").c_str());
    std::printf("%-8s %12s %12s %12s %13s %11s %11s %10s\n", "", "first page", "End", "no-hit search", "peak memory",
                "row bytes", "page bytes", "idle CPU");
    Print("Viewer", Measure({selfListing}, viewerKeys, term));
    Print("less", Measure({"less", textPath}, lessKeys, term));

    std::remove(textPath.c_str());
    std::remove(selfListing.c_str());
    return 0;
}
