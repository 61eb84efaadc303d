// The Viewer beside less, grep and ripgrep, on generated German documents of
// 64 MiB to 4 GiB (code page 437 in the self-listing file; less, grep and rg
// read its UTF-8 original) and on a sparse document of 8 GiB (a MiB of text
// at both ends, a hole of zero bytes between, which reads as one long line of
// @): time until the first page's last row has arrived, End and the first
// move up after it (until its first output), a search for a word that is
// nowhere (beside `rg -c -i` on the UTF-8 text and on the document's own
// bytes, `LC_ALL=C grep -c -i`, and an mmap + memchr scan of the document's
// bytes, the machine's limit), a search for a word near the end (beside
// `grep -m1`), peak memory, bytes sent to the terminal for a one-row scroll
// and for a page, and CPU time while idle. Every program runs on the same
// two cores (the benchmark pins itself, and its children inherit it), on a
// pseudo-terminal of 80 × 25, and gets its keys in the cursor-key mode it
// asked for (less switches to application cursor keys, where Down is ESC O
// B). Each figure is the median of the rounds (5 unless told), the programs
// taking turns within a round and the order turning from round to round;
// beside each ratio stand the minimum, median and maximum of the rounds'
// ratios. The largest rows take up to 9 GiB of disk (the 4 GiB document
// twice); the files are deleted at the end.
//
//   viewer_bench [directory] [MiB,MiB,...] [rounds] [sparse GiB]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/mman.h>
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
#include <map>
#include <string>
#include <vector>

#include "tests/support/viewer_area.h"
#include "viewer/file_layout.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Words of German text in code page 437 (ä 84h, ö 94h, ü 81h, ß E1h, Ä 8Eh,
// Ö 99h, Ü 9Ah).
// clang-format off
const char* const Words[] = {
    "der", "die", "das", "und", "ein", "eine", "mit", "von", "auf", "den", "dem", "nicht", "sich", "auch",
    "Haus", "Garten", "Wasser", "Stra\xe1" "e", "Bahnhof", "Fenster", "Abend", "Morgen", "Winter", "Sommer",
    "schnell", "langsam", "gro\xe1", "klein", "heute", "gestern", "immer", "wieder", "zwischen", "unter",
    "Bericht", "Zeitung", "Ordnung", "Rechnung", "Lieferung", "Vertrag", "Kunde", "Auftrag", "Termin",
    "Erde", "Ebene", "Eimer", "Esel", "Ecke", "Ende", "Eltern", "Essen", "Eintrag", "Erfolg", "Zahl",
    "zeigt", "gibt", "nimmt", "bringt", "stellt", "sucht", "findet", "liest", "schreibt", "rechnet",
    "f\x81r", "\x81" "ber", "Gr\x94\xe1" "e", "T\x81r", "sch\x94n", "M\x84rz", "\x8erger", "\x99l", "\x9a" "bung",
};
// clang-format on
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

// The UTF-8 of a line of code page 437 (only the letters above use bytes of 128 and more).
std::string Utf8(const std::string& cp437) {
    static const std::map<unsigned char, const char*> Letters = {{0x84, "\u00e4"}, {0x94, "\u00f6"}, {0x81, "\u00fc"},
                                                                 {0xe1, "\u00df"}, {0x8e, "\u00c4"}, {0x99, "\u00d6"},
                                                                 {0x9a, "\u00dc"}};
    std::string out;
    for (unsigned char c : cp437) out += c < 0x80 ? std::string(1, (char)c) : Letters.at(c);
    return out;
}

void WriteAll(int fd, const std::string& s, unsigned long long at) {
    for (size_t done = 0; done < s.size();) {
        ssize_t n = pwrite(fd, s.data() + done, s.size() - done, (off_t)(at + done));
        if (n <= 0) {
            std::perror("pwrite");
            std::exit(1);
        }
        done += (size_t)n;
    }
}

// Lines of 1 to 80 characters of words, every 50th one empty, CR LF after
// each, as the Converter writes them, up to at least `bytes` of code page
// 437: written on at the two files' positions (the self-listing file's and
// the UTF-8 text's), which move on. Gives the lines.
unsigned long long WriteText(unsigned long long bytes, uint64_t seed, int exe, unsigned long long& exeAt, int txt,
                             unsigned long long& txtAt) {
    std::string cp437, utf8;
    unsigned long long lines = 0, made = 0;
    for (; made < bytes; ++lines) {
        std::string line = Line(seed, lines) + "\r\n";
        made += line.size();
        utf8 += Utf8(line);
        cp437 += line;
        if (cp437.size() > (4 << 20) || made >= bytes) {
            WriteAll(exe, cp437, exeAt);
            WriteAll(txt, utf8, txtAt);
            exeAt += cp437.size();
            txtAt += utf8.size();
            cp437.clear();
            utf8.clear();
        }
    }
    return lines;
}

const std::string Ending = "Schluss des Dokuments\r\n\r\n--Ende--\r\n";

struct Document {
    std::string selfListing, text;
    unsigned long long bytes;  // of the document in the self-listing file
};

// A self-listing file and its UTF-8 text: `headBytes` of generated text, a
// hole up to `holeTo` bytes of document (none when 0), then `tailBytes` of
// text after a line end (none when 0), and the ending.
Document WriteDocument(const std::string& viewer, const std::string& dir, unsigned long long headBytes,
                       unsigned long long holeTo, unsigned long long tailBytes) {
    Document d{dir + "/viewer_bench.exe", dir + "/viewer_bench.txt", 0};
    int exe = open(d.selfListing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
    int txt = open(d.text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (exe < 0 || txt < 0) {
        std::perror("open");
        std::exit(1);
    }
    std::string area = ViewerAreaOf(viewer, 0x1E, 0x30);
    WriteAll(exe, area, 0);
    unsigned long long exeAt = area.size(), txtAt = 0;
    unsigned long long lines = WriteText(headBytes, 0x9E3779B97F4A7C15ull, exe, exeAt, txt, txtAt);
    if (holeTo) {
        unsigned long long hole = area.size() + holeTo - exeAt;
        exeAt += hole;
        txtAt += hole;
        WriteAll(exe, "\r\n", exeAt);
        WriteAll(txt, "\r\n", txtAt);
        exeAt += 2;
        txtAt += 2;
        lines += WriteText(tailBytes, 0x2545F4914F6CDD1Dull, exe, exeAt, txt, txtAt);
    }
    WriteAll(exe, Ending, exeAt);
    WriteAll(txt, Ending, txtAt);
    d.bytes = exeAt + Ending.size() - area.size();
    close(exe);
    close(txt);
    std::printf("%llu lines, %llu bytes of document\n", lines + 3, d.bytes);
    return d;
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
    double firstPage = 0, end = 0, upAfterEnd = 0, search = -1, present = -1, idleCpu = 0;
    double rowBytes = 0, pageBytes = 0, peakKb = 0;
};

// A term in no line, beginning with a letter that many have; and the words
// of the document's last lines, whose last letters are looked for once the
// page with the hit has come (the hit's own letters arrive marked).
const std::string Absent = "Eisvogelnest", Present = "Schluss des Dok", PresentShown = "uments";

// Down, PgDn, idle, End and the first Up after it.
void Moves(Program& p, const Keys& keys, Figures& f) {
    Send(p, CursorKey(p, 'B'));
    f.rowBytes = (double)Read(p, "");
    Send(p, "\x1b[6~");
    f.pageBytes = (double)Read(p, "");
    double cpu = CpuSeconds(p.pid);
    usleep(1000000);
    f.idleCpu = CpuSeconds(p.pid) - cpu;
    auto start = Clock::now();
    Send(p, keys.end.empty() ? CursorKey(p, 'F') : keys.end);
    Read(p, "--Ende--");
    f.end = Seconds(start);
    Read(p, "");
    Send(p, CursorKey(p, 'A'));
    f.upAfterEnd = FirstOutput(p);
    Read(p, "");
}

// The search for the absent term, Home and the search for the present one.
void Searches(Program& p, const Keys& keys, Figures& f) {
    for (const std::string* term : {&Absent, &Present}) {
        Send(p, keys.home.empty() ? CursorKey(p, 'H') : keys.home);
        // Only changed cells are sent, so the first line need not come as one
        // text: the page is back when the output has gone quiet.
        Read(p, "");
        Send(p, keys.searchPrefix);
        if (!keys.searchPrompt.empty()) Read(p, keys.searchPrompt);
        Read(p, "");
        auto start = Clock::now();
        Send(p, *term + "\r");
        Read(p, term == &Absent ? keys.notFound : PresentShown);
        (term == &Absent ? f.search : f.present) = Seconds(start);
        Read(p, "", 600);
    }
}

// One run of a program: the first page, then the moves, or (search set) the
// searches. The searches run in a program of their own, so that neither
// part finds the document measured by the other.
Figures Measure(const std::vector<std::string>& command, const Keys& keys, const std::string& lastRow, bool search) {
    Figures f;
    auto start = Clock::now();
    Program p = Start(command);
    Read(p, lastRow);
    f.firstPage = Seconds(start);
    Read(p, "");
    (search ? Searches : Moves)(p, keys, f);
    f.peakKb = (double)PeakKilobytes(p.pid);
    Send(p, keys.quit);
    Read(p, "", 300, 5000);
    kill(p.pid, SIGTERM);
    waitpid(p.pid, nullptr, 0);
    close(p.master);
    return f;
}

// The moves and, in a second run, the searches (when searches is set): the
// first run's figures with the second's searches and the larger peak.
Figures MeasureBoth(const std::vector<std::string>& command, const Keys& keys, const std::string& lastRow,
                    bool searches) {
    Figures f = Measure(command, keys, lastRow, false);
    if (searches) {
        Figures s = Measure(command, keys, lastRow, true);
        f.search = s.search;
        f.present = s.present;
        f.peakKb = std::max(f.peakKb, s.peakKb);
    }
    return f;
}

double CommandSeconds(const std::string& command) {
    auto start = Clock::now();
    int status = std::system((command + " > /dev/null").c_str());
    double seconds = Seconds(start);
    // grep and rg end with 1 when they count no line: that is the case for the absent term.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return seconds;
}

// The machine's limit for a scan of the document's bytes: mapped, and
// looked through with memchr for a byte that is not in them.
double MemchrSeconds(const std::string& path) {
    auto start = Clock::now();
    int fd = open(path.c_str(), O_RDONLY);
    struct stat st;
    fstat(fd, &st);
    void* map = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
    const char* bytes = (const char*)map + DocumentOffset;
    if (map == MAP_FAILED || std::memchr(bytes, 1, (size_t)st.st_size - DocumentOffset))
        std::fprintf(stderr, "memchr found a 1\n");
    munmap(map, (size_t)st.st_size);
    close(fd);
    return Seconds(start);
}

struct Spread {
    double min, median, max;
};

Spread Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back()};
}

// The medians of every field of a program's runs.
Figures Medians(const std::vector<Figures>& runs) {
    Figures m;
    for (double Figures::*field :
         {&Figures::firstPage, &Figures::end, &Figures::upAfterEnd, &Figures::search, &Figures::present,
          &Figures::idleCpu, &Figures::rowBytes, &Figures::pageBytes, &Figures::peakKb}) {
        std::vector<double> v;
        for (const Figures& f : runs) v.push_back(f.*field);
        m.*field = Of(v).median;
    }
    return m;
}

void PrintRow(const char* name, const Figures& f) {
    std::printf("%-8s %9.1f ms %9.2f ms %9.2f ms %9.3f s %9.3f s %9.2f MiB %9.0f B %9.0f B %8.2f %%\n", name,
                f.firstPage * 1000, f.end * 1000, f.upAfterEnd * 1000, f.search, f.present, f.peakKb / 1024.0,
                f.rowBytes, f.pageBytes, f.idleCpu * 100);
}

// One ratio of the rounds, a / b round by round: min, median, max, and the
// goal it is held to (below or above).
void PrintRatio(const char* what, const std::vector<double>& a, const std::vector<double>& b, const char* goal) {
    std::vector<double> r;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) r.push_back(a[i] / b[i]);
    Spread s = Of(r);
    std::printf("  %-44s %7.3g  (min %.3g, max %.3g)  %s\n", what, s.median, s.min, s.max, goal);
}

std::vector<double> Field(const std::vector<Figures>& runs, double Figures::*field) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(f.*field);
    return v;
}

// Runs both programs `rounds` times, taking turns (the one that starts a
// round alternates), and grep, rg and memchr between them; prints the
// medians and the ratios.
void Compare(const std::string& title, const Document& d, int rounds, bool lessSearches) {
    const std::string lastRow = "Zeile " + std::to_string(FirstPageRows);
    Keys viewerKeys{"", "", "\x1b", "\x1b[18~", "Suchen nach", "--Ende--"};
    Keys lessKeys{"G", "g", "q", "/", "", "Pattern not found"};
    std::vector<Figures> viewer, less;
    std::vector<double> grep, grepPresent, rg, rgOwn, memchr;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::function<void()>> turns = {
            [&] { viewer.push_back(MeasureBoth({d.selfListing}, viewerKeys, lastRow, true)); },
            [&] {
                less.push_back(MeasureBoth({"less", d.text}, lessKeys, "Zeile " + std::to_string(FirstPageRows + 1),
                                           lessSearches));
            },
            [&] { grep.push_back(CommandSeconds("LC_ALL=C grep -c -i " + Absent + " " + d.text)); },
            [&] { grepPresent.push_back(CommandSeconds("LC_ALL=C grep -m1 -c -i '" + Present + "' " + d.text)); },
            [&] { rg.push_back(CommandSeconds("rg -c -i " + Absent + " " + d.text)); },
            [&] { rgOwn.push_back(CommandSeconds("rg -a -c -i " + Absent + " " + d.selfListing)); },
            [&] { memchr.push_back(MemchrSeconds(d.selfListing)); },
        };
        if (round % 2) std::reverse(turns.begin(), turns.end());
        for (auto& turn : turns) turn();
    }
    Figures v = Medians(viewer), l = Medians(less);
    double gib = (double)d.bytes / (1 << 30);
    std::printf("\n%s (%.3f GiB): medians of %d rounds\n", title.c_str(), gib, rounds);
    std::printf("%-8s %12s %12s %12s %11s %11s %13s %11s %11s %10s\n", "", "first page", "End", "Up after", "absent",
                "present", "peak memory", "Down bytes", "PgDn bytes", "idle CPU");
    PrintRow("Viewer", v);
    PrintRow("less", l);
    std::printf(
        "grep -c -i %.3f s, grep -m1 (present) %.4f s; rg -c -i %.3f s (UTF-8), %.3f s (own bytes); "
        "mmap + memchr %.3f s\n",
        Of(grep).median, Of(grepPresent).median, Of(rg).median, Of(rgOwn).median, Of(memchr).median);
    std::printf("Search throughput: Viewer %.2f GB/s, rg %.2f GB/s, memchr %.2f GB/s\n",
                (double)d.bytes / v.search / 1e9, (double)d.bytes / Of(rg).median / 1e9,
                (double)d.bytes / Of(memchr).median / 1e9);
    std::printf("Ratios (median of the rounds' ratios, their min and max):\n");
    PrintRatio("first page, Viewer / less", Field(viewer, &Figures::firstPage), Field(less, &Figures::firstPage),
               "goal <= 0.9");
    PrintRatio("End, Viewer / less", Field(viewer, &Figures::end), Field(less, &Figures::end), "");
    PrintRatio("first Up after End, Viewer / less", Field(viewer, &Figures::upAfterEnd),
               Field(less, &Figures::upAfterEnd), "");
    std::printf("  %-44s %7.2f ms (min %.2f, max %.2f)  goal <= 5 ms\n", "first Up after End, Viewer",
                Of(Field(viewer, &Figures::upAfterEnd)).median * 1000,
                Of(Field(viewer, &Figures::upAfterEnd)).min * 1000, Of(Field(viewer, &Figures::upAfterEnd)).max * 1000);
    PrintRatio("absent search, rg (UTF-8) / Viewer", rg, Field(viewer, &Figures::search), "goal >= 1.0");
    PrintRatio("absent search, rg (own bytes) / Viewer", rgOwn, Field(viewer, &Figures::search), "goal >= 1.0");
    PrintRatio("absent search, memchr / Viewer", memchr, Field(viewer, &Figures::search), "goal >= 0.6");
    PrintRatio("absent search, grep / Viewer", grep, Field(viewer, &Figures::search), "");
    PrintRatio("present word, Viewer / its absent search", Field(viewer, &Figures::present),
               Field(viewer, &Figures::search), "goal <= 1.2");
    PrintRatio("present word, Viewer / grep -m1", Field(viewer, &Figures::present), grepPresent, "goal <= 2 (sparse)");
    if (lessSearches)
        PrintRatio("absent search, Viewer / less", Field(viewer, &Figures::search), Field(less, &Figures::search), "");
    PrintRatio("peak memory, Viewer / less", Field(viewer, &Figures::peakKb), Field(less, &Figures::peakKb), "");
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes, also into a file
    std::string dir = argc > 1 ? argv[1] : "/tmp";
    std::string sizes = argc > 2 ? argv[2] : "64,256,1024,4096";
    int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    unsigned long long sparseGib = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 8;
    std::string image = VIEWER_IMAGE;
    std::ifstream in(image, std::ios::binary);
    std::string viewer((std::istreambuf_iterator<char>(in)), {});
    if (viewer.empty() || viewer.size() > ViewerImageLimit) {
        std::fprintf(stderr, "no Viewer image at %s\n", image.c_str());
        return 1;
    }
    // Two cores for all: the benchmark, which reads the pseudo-terminal, and
    // the program it measures.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    CPU_SET(count > 2 ? 1 : 0, &cores);
    CPU_SET(count > 2 ? 2 : count - 1, &cores);
    if (sched_setaffinity(0, sizeof cores, &cores) != 0) std::perror("sched_setaffinity");
    std::printf("Viewer image: %zu bytes; pinned to cores %d and %d\n", viewer.size(), count > 2 ? 1 : 0,
                count > 2 ? 2 : (int)count - 1);

    for (size_t at = 0; at < sizes.size();) {
        size_t comma = sizes.find(',', at);
        if (comma == std::string::npos) comma = sizes.size();
        unsigned long long mib = std::strtoull(sizes.substr(at, comma - at).c_str(), nullptr, 10);
        at = comma + 1;
        std::printf("\nGenerating a document of %llu MiB in %s ...\n", mib, dir.c_str());
        Document d = WriteDocument(viewer, dir, mib << 20, 0, 0);
        // Every program finds the files in the page cache.
        std::system(("cat " + d.text + " " + d.selfListing + " > /dev/null").c_str());
        // less's search of 4 GiB would take minutes a round.
        Compare("Generated document of " + std::to_string(mib) + " MiB", d, rounds, mib <= 1024);
    }
    if (sparseGib) {
        // A MiB of text at each end, zero bytes between: a sparse file that
        // takes four MiB of disk, the text file beside it.
        Document d = WriteDocument(viewer, dir, 1 << 20, (sparseGib << 30) - (1 << 20), 1 << 20);
        // less is not given the searches here: it would build the hole's one
        // line of 8 GiB in memory.
        Compare("Sparse document", d, rounds, false);
    }
    std::remove((dir + "/viewer_bench.txt").c_str());
    std::remove((dir + "/viewer_bench.exe").c_str());
    return 0;
}
