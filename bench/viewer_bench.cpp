// The Viewer beside less and grep, on a generated document of 1 GiB (or the
// given size) and on a sparse document of 8 GiB (text at both ends, a hole
// of zero bytes between, which reads as one long line of @): time until the
// first page's last row has arrived, time for End and for the first move up
// after it (until its first output), time for a search that
// finds nothing (beside `LC_ALL=C grep -c -i`), peak memory, bytes sent to
// the terminal for a one-row scroll and for a page, and CPU time while idle.
// Both programs run on a pseudo-terminal of 80 × 25 and get their keys in
// the cursor-key mode they asked for (less switches to application cursor
// keys, where Down is ESC O B). Every figure is the median of several runs,
// the programs taking turns run by run; the ratios are printed after them.
// The generated documents are deleted at the end.
//
//   viewer_bench [directory] [MiB] [runs] [sparse GiB]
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
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/viewer_area.h"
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
constexpr int FirstPageRows = 23;  // the Viewer's page at 25 rows; less shows one more line

// The text of line i of a generated stretch: the first lines are numbered,
// so that the first page's last row is told apart from every other.
std::string Line(uint64_t& state, unsigned long long i) {
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::string line = i < 30 ? "Zeile " + std::to_string(i + 1) : "";
    if (i % 50 == 49) return line;
    unsigned width = 20 + next() % 61;
    while (line.size() < width) {
        const char* w = Words[next() % WordCount];
        if (line.size() + std::strlen(w) + 1 > 80) break;
        if (!line.empty()) line += ' ';
        line += w;
    }
    return line;
}

// Lines of 1 to 80 characters of words, every 50th one empty, CR LF after
// each, as the Converter writes them.
std::string GenerateText(unsigned long long bytes, uint64_t seed) {
    std::string text;
    text.reserve(bytes + 256);
    for (unsigned long long i = 0; text.size() < bytes; ++i) {
        text += Line(seed, i);
        text += "\r\n";
    }
    return text;
}

const std::string Ending = "Schluss des Dokuments\r\n\r\n--Ende--\r\n";

// Writes the document as a text file and as a self-listing file: head, then
// a hole up to `size` bytes of document (none when the head fills it), then
// tail.
void WriteDocument(const std::string& viewer, const std::string& head, unsigned long long size,
                   const std::string& tail, const std::string& textPath, const std::string& selfListing) {
    std::string area = ViewerAreaOf(viewer, 0x1E, 0x30);
    for (const std::string& path : {textPath, selfListing}) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
        unsigned long long base = path == selfListing ? area.size() : 0;
        auto put = [&](const std::string& s, unsigned long long at) {
            for (size_t done = 0; done < s.size();) {
                ssize_t n = pwrite(fd, s.data() + done, s.size() - done, (off_t)(at + done));
                if (n <= 0) {
                    std::perror("pwrite");
                    std::exit(1);
                }
                done += (size_t)n;
            }
        };
        if (base) put(area, 0);
        put(head, base);
        if (!tail.empty()) put(tail, base + std::max<unsigned long long>(size, head.size()) - tail.size());
        close(fd);
    }
}

struct Program {
    pid_t pid = -1;
    int master = -1;
    bool applicationKeys = false;  // the program asked for application cursor keys (ESC [ ? 1 h)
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
// text, until it has been quiet for quietMs); gives the bytes read. Notes
// the cursor-key mode the program switches to on the way.
size_t Read(Program& p, const std::string& text, int quietMs = 300, int timeoutMs = 600000) {
    std::string seen;
    auto start = Clock::now();
    char buffer[65536];
    for (;;) {
        pollfd fd{p.master, POLLIN, 0};
        int ready = poll(&fd, 1, text.empty() ? quietMs : 100);
        if (ready > 0) {
            ssize_t n = read(p.master, buffer, sizeof buffer);
            if (n <= 0) return seen.size();
            seen.append(buffer, (size_t)n);
            size_t on = seen.rfind("\x1b[?1h"), off = seen.rfind("\x1b[?1l");
            if (on != std::string::npos || off != std::string::npos)
                p.applicationKeys = on != std::string::npos && (off == std::string::npos || on > off);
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

// Waits for the program's next output, up to a minute; gives the seconds.
double FirstOutput(const Program& p) {
    auto start = Clock::now();
    pollfd fd{p.master, POLLIN, 0};
    poll(&fd, 1, 60000);
    return Seconds(start);
}

void Send(const Program& p, const std::string& keys) {
    if (write(p.master, keys.data(), keys.size()) != (ssize_t)keys.size()) std::perror("write");
}

// A cursor key (its final letter) as the program expects it.
std::string CursorKey(const Program& p, char letter) { return std::string(p.applicationKeys ? "\x1bO" : "\x1b[") + letter; }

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
    std::string end, home, quit;  // besides the cursor keys and PgDn
    std::string searchPrefix, searchPrompt, notFound;
};

struct Figures {
    double firstPage = 0, end = 0, upAfterEnd = 0, search = -1, idleCpu = 0;
    double rowBytes = 0, pageBytes = 0, peakKb = 0;
};

// One run of a program: first page, Down, PgDn, idle, End, Home, and the
// search for a term that is nowhere (when search is set).
Figures Measure(const std::vector<std::string>& command, const Keys& keys, const std::string& lastRow,
                const std::string& term, bool search) {
    Figures f;
    auto start = Clock::now();
    Program p = Start(command);
    Read(p, lastRow);
    f.firstPage = Seconds(start);
    Read(p, "");
    Send(p, CursorKey(p, 'B'));
    f.rowBytes = (double)Read(p, "");
    Send(p, "\x1b[6~");
    f.pageBytes = (double)Read(p, "");
    double cpu = CpuSeconds(p.pid);
    usleep(1000000);
    f.idleCpu = CpuSeconds(p.pid) - cpu;
    start = Clock::now();
    Send(p, keys.end.empty() ? CursorKey(p, 'F') : keys.end);
    Read(p, "--Ende--");
    f.end = Seconds(start);
    Read(p, "");
    // The first move up from there: the Viewer measures the document now.
    Send(p, CursorKey(p, 'A'));
    f.upAfterEnd = FirstOutput(p);
    Read(p, "");
    if (search) {
        Send(p, keys.home.empty() ? CursorKey(p, 'H') : keys.home);
        // Only changed cells are sent, so the first line need not come as one
        // text: the page is back when the output has gone quiet.
        Read(p, "");
        Send(p, keys.searchPrefix);
        if (!keys.searchPrompt.empty()) Read(p, keys.searchPrompt);
        Read(p, "");
        start = Clock::now();
        Send(p, term + "\r");
        Read(p, keys.notFound);
        f.search = Seconds(start);
        Read(p, "", 600);
    }
    f.peakKb = (double)PeakKilobytes(p.pid);
    Send(p, keys.quit);
    Read(p, "", 300, 5000);
    kill(p.pid, SIGTERM);
    waitpid(p.pid, nullptr, 0);
    close(p.master);
    return f;
}

double GrepSeconds(const std::string& term, const std::string& path) {
    auto start = Clock::now();
    std::string command = "LC_ALL=C grep -c -i " + term + " " + path + " > /dev/null";
    int status = std::system(command.c_str());
    double seconds = Seconds(start);
    // grep -c ends with 1 when it counts no line: that is the case here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) std::fprintf(stderr, "grep failed\n");
    return seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians of every field of a program's runs.
Figures Medians(const std::vector<Figures>& runs) {
    Figures m;
    auto of = [&](double Figures::*field) {
        std::vector<double> v;
        for (const Figures& f : runs) v.push_back(f.*field);
        m.*field = Median(v);
    };
    for (double Figures::*field : {&Figures::firstPage, &Figures::end, &Figures::upAfterEnd, &Figures::search, &Figures::idleCpu,
                                   &Figures::rowBytes, &Figures::pageBytes, &Figures::peakKb})
        of(field);
    return m;
}

void PrintRow(const char* name, const Figures& f) {
    std::printf("%-8s %9.1f ms %9.2f ms %9.1f ms %9.3f s %9.2f MiB %9.0f B %9.0f B %8.2f %%\n", name,
                f.firstPage * 1000, f.end * 1000, f.upAfterEnd * 1000, f.search, f.peakKb / 1024.0, f.rowBytes,
                f.pageBytes, f.idleCpu * 100);
}

// Runs both programs `runs` times, taking turns (the one that starts a round
// alternates), and grep between them; prints the medians and the ratios.
void Compare(const char* title, const std::string& selfListing, const std::string& textPath,
             unsigned long long documentBytes, int runs, bool lessSearches) {
    const std::string term = "Eisvogelnest";  // in no line, beginning with a letter that many have
    const std::string lastRow = "Zeile " + std::to_string(FirstPageRows);
    Keys viewerKeys{"", "", "\x1b", "\x1b[18~", "Suchen nach", "--Ende--"};
    Keys lessKeys{"G", "g", "q", "/", "", "Pattern not found"};
    std::vector<Figures> viewer, less;
    std::vector<double> grep;
    for (int run = 0; run < runs; ++run) {
        auto runViewer = [&] { viewer.push_back(Measure({selfListing}, viewerKeys, lastRow, term, true)); };
        auto runLess = [&] {
            less.push_back(Measure({"less", textPath}, lessKeys, "Zeile " + std::to_string(FirstPageRows + 1), term,
                                   lessSearches));
        };
        if (run % 2) {
            runLess();
            runViewer();
        } else {
            runViewer();
            runLess();
        }
        grep.push_back(GrepSeconds(term, textPath));
    }
    Figures v = Medians(viewer), l = Medians(less);
    double g = Median(grep), mib = (double)documentBytes / (1 << 20);
    std::printf("\n%s: medians of %d runs each\n", title, runs);
    std::printf("%-8s %12s %12s %12s %11s %13s %11s %11s %10s\n", "", "first page", "End", "Up after", "no-hit find",
                "peak memory", "Down bytes", "PgDn bytes", "idle CPU");
    PrintRow("Viewer", v);
    PrintRow("less", l);
    std::printf("%-8s %49.3f s   (LC_ALL=C grep -c -i)\n", "grep", g);
    std::printf("Ratios, Viewer to less: first page %.2f, End %.2f, peak memory %.2f, Down bytes %.2f, PgDn bytes %.2f\n",
                v.firstPage / l.firstPage, v.end / l.end, v.peakKb / l.peakKb, v.rowBytes / l.rowBytes,
                v.pageBytes / l.pageBytes);
    std::printf("Search throughput: Viewer %.2f GB/s, grep %.2f GB/s (%.2f x grep)", documentBytes / v.search / 1e9,
                documentBytes / g / 1e9, g / v.search);
    if (lessSearches) std::printf(", less %.2f GB/s", documentBytes / l.search / 1e9);
    std::printf("; %.0f MiB\n", mib);
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes, also into a file
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    unsigned long long megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    unsigned long long sparseGib = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 8;
    std::string image = VIEWER_IMAGE;
    std::ifstream in(image, std::ios::binary);
    std::string viewer((std::istreambuf_iterator<char>(in)), {});
    if (viewer.empty() || viewer.size() > ViewerImageLimit) {
        std::fprintf(stderr, "no Viewer image at %s\n", image.c_str());
        return 1;
    }
    std::printf("Viewer image: %zu bytes\n", viewer.size());
    std::string textPath = dir + "/viewer_bench.txt", selfListing = dir + "/viewer_bench.exe";

    std::printf("Generating a document of %llu MiB in %s ...\n", megabytes, dir.c_str());
    std::fflush(stdout);
    std::string text = GenerateText(megabytes << 20, 0x9E3779B97F4A7C15ull) + Ending;
    unsigned long long bytes = text.size();
    WriteDocument(viewer, text, 0, "", textPath, selfListing);
    std::printf("%llu lines, %llu bytes of text\n", (unsigned long long)std::count(text.begin(), text.end(), '\n'),
                bytes);
    text.clear();
    text.shrink_to_fit();
    // Both programs find the files in the page cache.
    std::system(("cat " + textPath + " " + selfListing + " > /dev/null").c_str());
    Compare("Generated document", selfListing, textPath, bytes, runs, true);

    if (sparseGib) {
        // A MiB of text at each end, zero bytes between: a sparse file that
        // takes two MiB of disk.
        std::string head = GenerateText(1 << 20, 0x9E3779B97F4A7C15ull);
        std::string tail = "\r\n" + GenerateText(1 << 20, 0x2545F4914F6CDD1Dull) + Ending;
        bytes = sparseGib << 30;
        WriteDocument(viewer, head, bytes, tail, textPath, selfListing);
        // less is not given the search here: it would build the hole's one
        // line of 8 GiB in memory.
        Compare("Sparse document", selfListing, textPath, bytes, runs, false);
    }

    std::remove(textPath.c_str());
    std::remove(selfListing.c_str());
    return 0;
}
