// Conversion throughput of the Converter on a generated text of at least
// 1 GiB, beside copies through user space (`cat < IN | cat > OUT` and `dd
// bs=64K` on both ends of a pipe: `cat FILE > OUT` alone is shown too, but
// this kernel copies it inside itself, which is no measure for a program
// that reads and transforms every byte), plain `mawk '{print}'` and an awk
// program doing the same transformation, all in one run: the dialogue with the terminal attached
// (the program runs in a tmux pane), batch mode without a terminal (input
// from /dev/null, output to /dev/null) and batch mode in a tmux pane, where
// it shows its progress bar; batch mode on the same text in UTF-8, of the
// same size, which is transcoded into code page 437 as it is read; and the
// peak memory of the Converter for a small and the large source.
//
//   converter_bench [--dir DIRECTORY] [--mib SIZE] [--runs N] [--keep]
//
// The dialogue is timed from its last key (the second colour) to the end of
// the program; the dialogue before it is not counted. Batch mode is timed as
// a whole process, its start and integrity check included. Every contender
// runs once a round (three rounds unless told), the order turning from
// round to round, and counts with the median of its rounds; beside each
// ratio stand the minimum, median and maximum of the rounds' ratios. All of
// it runs on the same two cores (the benchmark pins itself, and its
// children inherit it).
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const Converter = BREVIKON_PROGRAM;
constexpr int Margin = 5;

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

void Sleep(double seconds) {
    timespec t{(time_t)seconds, (long)((seconds - (double)(time_t)seconds) * 1e9)};
    nanosleep(&t, nullptr);
}

[[noreturn]] void Fail(const std::string& what) {
    fprintf(stderr, "converter_bench: %s\n", what.c_str());
    exit(1);
}

long long FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

// German-looking lines of 0 to about 120 characters, with tabs, a few control
// codes, CR LF and LF line ends; the same stretch repeated up to the size.
// The words are those of a DOS text (code page 437) or, the same words, of
// a UTF-8 text, whose umlauts take two bytes each.
void Generate(const std::string& path, long long size, long long& lines, bool utf8 = false) {
    static const char* const dosWords[] = {"Brevikon", "wandelt", "Textdateien", "in", "selbstlistende", "Programme",
                                           "um", "der", "die", "das", "und", "eine", "Zeile", "mit", "Rand", "Farbe",
                                           "\tTabulator", "\x81" "bersicht", "Gr\x94\xe1" "e", "\x1b" "Steuer"};
    static const char* const utf8Words[] = {"Brevikon", "wandelt", "Textdateien", "in", "selbstlistende", "Programme",
                                            "um", "der", "die", "das", "und", "eine", "Zeile", "mit", "Rand", "Farbe",
                                            "\tTabulator", "\u00dc" "bersicht", "Gr\u00f6\u00df" "e", "\x1b" "Steuer"};
    const char* const* words = utf8 ? utf8Words : dosWords;
    std::string stretch;
    long long stretchLines = 0;
    unsigned seed = 1991;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    while (stretch.size() < (8u << 20)) {
        std::string line;
        unsigned words_in_line = next() % 16;
        for (unsigned i = 0; i < words_in_line; ++i) {
            if (i) line += ' ';
            line += words[next() % (sizeof dosWords / sizeof *dosWords)];
        }
        stretch += line;
        stretch += next() % 4 ? "\r\n" : "\n";
        ++stretchLines;
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail("cannot create " + path);
    long long written = 0;
    lines = 0;
    while (written < size) {
        if (write(fd, stretch.data(), stretch.size()) != (ssize_t)stretch.size()) Fail("cannot write " + path);
        written += (long long)stretch.size();
        lines += stretchLines;
    }
    close(fd);
}

struct Outcome {
    double seconds;
    long maxRssKiB;
    int status;
};

// Runs a shell command, timed as a whole.
Outcome RunShell(const std::string& command) {
    double start = Now();
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return Outcome{Now() - start, usage.ru_maxrss, status};
}

// Batch mode with the margin of the other contenders; quiet, it shows no
// progress bar.
std::vector<std::string> BatchArguments(const std::string& source, const std::string& target, bool quiet) {
    std::vector<std::string> a = {Converter, "-f", "-m", std::to_string(Margin), "-o", target, source};
    if (quiet) a.insert(a.begin() + 1, "-q");
    return a;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Batch mode as a script runs it: no terminal anywhere.
Outcome RunBatchPiped(const std::string& directory, const std::string& source, const std::string& target) {
    std::string command = "cd " + Quoted(directory) + " &&";
    for (auto& a : BatchArguments(source, target, true)) command += ' ' + Quoted(a);
    return RunShell(command + " < /dev/null > /dev/null 2>&1");
}

// Inside the tmux pane: runs the program on the pane's terminal and writes
// its end time, peak memory and status to the result file.
int Measure(const char* resultPath, char** program) {
    pid_t pid = fork();
    if (pid == 0) {
        execv(program[0], program);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    double end = Now();
    std::string temporary = std::string(resultPath) + ".part";
    FILE* f = fopen(temporary.c_str(), "w");
    if (!f) return 1;
    fprintf(f, "%.6f %ld %d\n", end, usage.ru_maxrss, status);
    fclose(f);
    return rename(temporary.c_str(), resultPath) == 0 ? 0 : 1;
}

bool Tmux(const std::string& arguments) { return system(("tmux " + arguments + " >/dev/null 2>&1").c_str()) == 0; }

// The figures that --measure leaves in the result file of a tmux pane (up
// to a minute), timed from start; the session is ended either way.
Outcome AwaitPaneResult(const std::string& session, const std::string& result, double start, const char* what) {
    Outcome o{0, 0, -1};
    for (int i = 0; i < 6000 && FileSize(result) <= 0; ++i) Sleep(0.01);
    if (FILE* f = fopen(result.c_str(), "r")) {
        double end = 0;
        if (fscanf(f, "%lf %ld %d", &end, &o.maxRssKiB, &o.status) == 3) o.seconds = end - start;
        fclose(f);
    }
    Tmux("kill-session -t " + session);
    if (o.status != 0) Fail(std::string(what) + " did not end with 0");
    return o;
}

// The Converter in a tmux pane of 100 × 30: the terminal backend takes the
// pane over and draws the progress line as it goes.
Outcome RunConverterInTmux(const std::string& self, const std::string& directory, const std::string& source,
                           const std::string& target) {
    std::string session = "brevikon-bench-" + std::to_string(getpid());
    std::string result = directory + "/tmux-result";
    unlink(result.c_str());
    std::string command = Quoted(self) + " --measure " + Quoted(result) + " -- " + Quoted(Converter) + " " +
                          Quoted(source) + " " + Quoted(target);
    if (!Tmux("new-session -d -s " + session + " -x 100 -y 30 -c " + Quoted(directory) + " " + Quoted(command)))
        Fail("cannot start tmux");
    Sleep(0.8);
    Tmux("send-keys -t " + session + " C-y 5 Enter");
    Sleep(0.4);
    Tmux("send-keys -t " + session + " Enter");
    Sleep(0.4);
    double start = Now();
    Tmux("send-keys -t " + session + " Enter");
    return AwaitPaneResult(session, result, start, "the Converter under tmux");
}

// Batch mode in a tmux pane, with its progress bar on the pane's terminal.
// Timed from the start of the pane, so tmux's own start counts too.
Outcome RunBatchInTmux(const std::string& self, const std::string& directory, const std::string& source,
                       const std::string& target) {
    std::string session = "brevikon-bench-" + std::to_string(getpid());
    std::string result = directory + "/tmux-result";
    unlink(result.c_str());
    std::string command = Quoted(self) + " --measure " + Quoted(result) + " --";
    for (auto& a : BatchArguments(source, target, false)) command += ' ' + Quoted(a);
    double start = Now();
    if (!Tmux("new-session -d -s " + session + " -x 100 -y 30 -c " + Quoted(directory) + " " + Quoted(command)))
        Fail("cannot start tmux");
    return AwaitPaneResult(session, result, start, "batch mode under tmux");
}

void CheckOutput(const Outcome& o, const std::string& path, const char* what) {
    if (!WIFEXITED(o.status) || WEXITSTATUS(o.status) != 0) Fail(std::string(what) + " failed");
    if (FileSize(path) < 13012) Fail(std::string(what) + " wrote no file");
}

const char* const AwkProgram =
    "BEGIN { RS = \"\\r\\n|\\r|\\n\"; ORS = \"\\r\\n\"; pad = sprintf(\"%*s\", m, \"\") }\n"
    "{ z = index($0, \"\\032\"); if (z == 1) exit; if (z) $0 = substr($0, 1, z - 1)\n"
    "  gsub(/[\\016-\\037]/, \" \"); print substr(pad substr($0, 1, 255), 1, 80); if (z) exit }\n"
    "END { print \"\"; print \"--Ende--\" }\n";

void Row(const char* name, double mib, const Outcome& o) {
    printf("  %-34s %8.2f s %9.1f MiB/s\n", name, o.seconds, mib / o.seconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "--measure") == 0 && strcmp(argv[3], "--") == 0) return Measure(argv[2], argv + 4);

    std::string directory = "/tmp/brevikon-bench";
    long long mib = 1024;
    bool keep = false;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            directory = argv[++i];
        else if (strcmp(argv[i], "--mib") == 0 && i + 1 < argc)
            mib = atoll(argv[++i]);
        else if (strcmp(argv[i], "--keep") == 0)
            keep = true;
        else if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
        else
            Fail("usage: converter_bench [--dir DIRECTORY] [--mib SIZE] [--runs N] [--keep]");
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) Fail("cannot find myself");
    self[n] = 0;
    mkdir(directory.c_str(), 0755);
    cpu_set_t cores;
    CPU_ZERO(&cores);
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    CPU_SET(count > 2 ? 1 : 0, &cores);
    CPU_SET(count > 2 ? 2 : count - 1, &cores);
    if (sched_setaffinity(0, sizeof cores, &cores) != 0) perror("sched_setaffinity");

    std::string source = directory + "/source.txt";
    std::string small = directory + "/small.txt";
    std::string utf8Source = directory + "/utf8.txt";
    long long lines = 0, smallLines = 0, utf8Lines = 0;
    printf("Generating %lld MiB of text in %s ...\n", mib, directory.c_str());
    fflush(stdout);
    Generate(source, mib << 20, lines);
    Generate(small, 16ll << 20, smallLines);
    Generate(utf8Source, mib << 20, utf8Lines, true);
    sync();
    double sourceMiB = (double)FileSize(source) / (1 << 20);
    double utf8MiB = (double)FileSize(utf8Source) / (1 << 20);
    // In the page cache for every contender.
    RunShell("cat " + Quoted(source) + " " + Quoted(utf8Source) + " > /dev/null");

    std::string awkFile = directory + "/convert.awk";
    FILE* awk = fopen(awkFile.c_str(), "w");
    if (!awk) Fail("cannot write the awk program");
    fputs(AwkProgram, awk);
    fclose(awk);

    // Every contender starts alike: no output of the one before, and nothing
    // left for the disk to write back meanwhile.
    std::string out = directory + "/out";
    auto fresh = [&] {
        unlink(out.c_str());
        unlink((directory + "/OUT.EXE").c_str());
        sync();
    };

    // Every contender runs once a round, the order turning by one from round
    // to round, so that no contender always follows the same one; each
    // figure is the median of its rounds.
    std::string written = directory + "/OUT.EXE";
    struct Contender {
        std::function<Outcome()> run;
        std::vector<Outcome> outcomes;
    };
    auto converter = [&](auto run, const char* what) {
        return [=, &written] {
            Outcome o = run();
            CheckOutput(o, written, what);
            return o;
        };
    };
    auto shell = [&](const std::string& command, const char* what) {
        return [=] {
            Outcome o = RunShell(command);
            if (!WIFEXITED(o.status) || WEXITSTATUS(o.status) != 0)
                Fail(std::string(what) + " failed (is it installed?)");
            return o;
        };
    };
    Contender contenders[] = {
        {[&] { return RunShell("cat " + Quoted(source) + " > " + Quoted(out)); }, {}},
        {shell("cat < " + Quoted(source) + " | cat > " + Quoted(out), "cat | cat"), {}},
        {shell("dd bs=64K status=none if=" + Quoted(source) + " | dd bs=64K status=none of=" + Quoted(out), "dd | dd"),
         {}},
        {shell("mawk '{print}' " + Quoted(source) + " > " + Quoted(out), "mawk '{print}'"), {}},
        {[&] {
             Outcome o = RunShell("mawk -v m=" + std::to_string(Margin) + " -f " + Quoted(awkFile) + " " +
                                  Quoted(source) + " > " + Quoted(out));
             if (!WIFEXITED(o.status) || WEXITSTATUS(o.status) != 0) Fail("mawk failed (is it installed?)");
             return o;
         },
         {}},
        {converter([&] { return RunBatchPiped(directory, "source.txt", "OUT.EXE"); }, "batch mode without a terminal"),
         {}},
        {converter([&] { return RunBatchPiped(directory, "utf8.txt", "OUT.EXE"); }, "batch mode on the UTF-8 source"),
         {}},
        {converter([&] { return RunBatchInTmux(self, directory, "source.txt", "OUT.EXE"); }, "batch mode under tmux"),
         {}},
        {converter([&] { return RunConverterInTmux(self, directory, "source.txt", "OUT.EXE"); },
                   "the Converter under tmux"),
         {}},
    };
    constexpr int Count = sizeof contenders / sizeof *contenders;
    for (int round = 0; round < runs; ++round)
        for (int i = 0; i < Count; ++i) {
            Contender& c = contenders[(i + round) % Count];
            fresh();
            c.outcomes.push_back(c.run());
        }
    auto median = [](std::vector<Outcome> v) {
        std::sort(v.begin(), v.end(), [](const Outcome& a, const Outcome& b) { return a.seconds < b.seconds; });
        return v[v.size() / 2];
    };
    enum { Cat, CatPipe, DdPipe, MawkPrint, MawkScript, Piped, Utf8, BatchTmux, DialogueTmux };
    Outcome cat = median(contenders[Cat].outcomes), catPipe = median(contenders[CatPipe].outcomes),
            ddPipe = median(contenders[DdPipe].outcomes), mawkPrint = median(contenders[MawkPrint].outcomes),
            mawk = median(contenders[MawkScript].outcomes), piped = median(contenders[Piped].outcomes),
            utf8 = median(contenders[Utf8].outcomes), batchTmux = median(contenders[BatchTmux].outcomes),
            tmux = median(contenders[DialogueTmux].outcomes);
    fresh();
    Outcome smallRun = RunBatchPiped(directory, "small.txt", "OUT.EXE");
    CheckOutput(smallRun, written, "the Converter on the small source");
    fresh();

    printf("Source: %.1f MiB, %.1f million lines (margin %d); medians of %d rounds, the contenders taking turns\n",
           sourceMiB, (double)lines / 1e6, Margin, runs);
    Row("cat FILE > OUT (copied in the kernel)", sourceMiB, cat);
    Row("cat < FILE | cat > OUT", sourceMiB, catPipe);
    Row("dd bs=64K | dd bs=64K", sourceMiB, ddPipe);
    Row("mawk '{print}'", sourceMiB, mawkPrint);
    Row("mawk, the same transformation", sourceMiB, mawk);
    Row("batch mode, no terminal", sourceMiB, piped);
    Row("batch mode, UTF-8, no terminal", utf8MiB, utf8);
    Row("batch mode, progress bar (tmux)", sourceMiB, batchTmux);
    Row("dialogue, terminal attached (tmux)", sourceMiB, tmux);
    // Throughput of the Converter's run to the anchor's, round by round
    // (the anchor's time over the Converter's): median, min and max.
    auto ratio = [&](int converterRun, int anchor) {
        std::vector<double> r;
        for (int i = 0; i < runs; ++i)
            r.push_back(contenders[anchor].outcomes[i].seconds / contenders[converterRun].outcomes[i].seconds);
        std::sort(r.begin(), r.end());
        printf("  %.2f x (%.2f-%.2f)", r[r.size() / 2], r.front(), r.back());
    };
    printf(
        "Ratios (throughput; median of the rounds, min-max), beside cat | cat, dd | dd, mawk '{print}', the mawk script:\n");
    for (auto [name, run] : {std::pair<const char*, int>{"batch, no terminal:  ", Piped},
                             {"batch, progress bar: ", BatchTmux},
                             {"dialogue (tmux):     ", DialogueTmux}}) {
        printf("  %s", name);
        for (int anchor : {CatPipe, DdPipe, MawkPrint, MawkScript}) ratio(run, anchor);
        printf("\n");
    }
    printf("  UTF-8 source:         %.2f x the code-page-437 source (%.1f million lines of %.1f MiB)\n",
           (utf8MiB / utf8.seconds) / (sourceMiB / piped.seconds), (double)utf8Lines / 1e6, utf8MiB);
    printf("Peak memory of the Converter: %ld KiB for 16 MiB, %ld KiB for %.0f MiB (batch), %ld KiB (dialogue, tmux),"
           " %ld KiB for the UTF-8 source (batch)\n",
           smallRun.maxRssKiB, piped.maxRssKiB, sourceMiB, tmux.maxRssKiB, utf8.maxRssKiB);

    if (!keep) {
        unlink(source.c_str());
        unlink(small.c_str());
        unlink(utf8Source.c_str());
        unlink(awkFile.c_str());
        unlink((directory + "/BREVIKON.CFG").c_str());
        unlink((directory + "/tmux-result").c_str());
        rmdir(directory.c_str());
    }
    return 0;
}
