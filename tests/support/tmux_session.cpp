/*
 * Runs a command inside a tmux server of its own and lets a test type into it, read its screen and
 * wait for changes. The session methods end in a tmux client call that goes through one
 * fork-and-read helper and gives back its output as text. The constructor starts the server and
 * its session "main", which the later calls address by socket name, and the destructor kills it.
 * Waiting is done by polling the captured screen. ParseCapture stands apart and turns a capture
 * taken with escapes into cells with colours and attributes.
 */
#include "tests/support/tmux_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Runs a program with arguments; gives its standard output.
std::string Run(const std::vector<std::string>& args, int* status = nullptr) {
    int out[2];
    if (pipe(out) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDONLY);
        // The child reads from /dev/null, so it can't take input meant for the test's own
        // terminal.
        dup2(null, 0);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp failed. _exit leaves the copied stdio buffers unflushed and skips
        // the parent's exit handlers; 127 is the shell's own status for a command it can't find.
        _exit(127);
    }
    // The parent's copy of the write end must go, or the read loop below would never see the end
    // of the output.
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, (size_t)n);
    close(out[0]);
    int s = 0;
    // Waiting comes after reading to the end: a child that fills the pipe blocks until someone
    // reads, so waiting first could hang both.
    waitpid(pid, &s, 0);
    // A signal is reported as a shell does it: an end by signal 9 gives 137.
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    return text;
}

// The condition is tried before the clock is looked at, so it runs at least once even with a
// timeout of 0. The timeout doesn't interrupt a condition that is itself slow.
template <typename Condition>
bool WaitUntil(Condition done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
    return s;
}

}  // namespace

// Inside single quotes only the quote itself is special, so it closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string RunShell(const std::string& commandLine, int* status) { return Run({"/bin/sh", "-c", commandLine}, status); }

bool TmuxAvailable() {
    // Starts as a failure, because Run leaves the status untouched when it gets no pipe.
    int status = 1;
    Run({"tmux", "-V"}, &status);
    return status == 0;
}

TmuxSession::TmuxSession(const std::string& command, int columns, int rows, const std::vector<std::string>& environment) {
    // Process id and counter together keep the socket names of parallel test processes, and of
    // several sessions in one process, apart.
    static std::atomic<int> counter{0};
    socket_ = "brevikon-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    std::string line = "exec env -u NO_COLOR -u COLORTERM -u ESCDELAY LC_ALL=C.UTF-8";
    for (const auto& e : environment) {
        line += ' ';
        line += ShellQuote(e);
    }
    // Quoted once more, so that the outer shell passes the whole command on as a single argument.
    line += " /bin/sh -c " + ShellQuote(command);
    // The option is set before the pane starts, so a command that ends at
    // once still leaves its pane.
    Tmux({"-f", "/dev/null", "start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";",
          "set-option", "-g", "history-limit", "0", ";", "new-session", "-d", "-s", "main", "-x",
          std::to_string(columns), "-y", std::to_string(rows), line});
    // Asked while the server is running, since the destructor needs the path after the server is
    // gone.
    socketPath_ = Format("#{socket_path}");
}

TmuxSession::~TmuxSession() {
    Tmux({"kill-server"});
    if (!socketPath_.empty()) unlink(socketPath_.c_str());  // tmux leaves it behind
}

std::string TmuxSession::Tmux(const std::vector<std::string>& args) const {
    std::vector<std::string> all{"tmux", "-u", "-L", socket_};
    all.insert(all.end(), args.begin(), args.end());
    return Run(all);
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) const {
    std::vector<std::string> args{"send-keys", "-t", "main"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
}

// With -l tmux types the text as it is; without it, a word such as Enter would be taken as a key
// name.
void TmuxSession::SendText(const std::string& text) const { Tmux({"send-keys", "-t", "main", "-l", text}); }

void TmuxSession::SendBytes(const std::string& bytes) const {
    std::vector<std::string> args{"send-keys", "-t", "main", "-H"};
    char hex[4];
    // Unsigned, so that a byte from 0x80 up gives two hex digits and isn't sign-extended. Escape,
    // [ and A are sent as 1b 5b 41.
    for (unsigned char c : bytes) {
        snprintf(hex, sizeof hex, "%02x", c);
        args.push_back(hex);
    }
    Tmux(args);
}

std::string TmuxSession::Capture(bool escapes) const {
    // -N keeps the blanks at the end of each row, which may carry a background colour; Lines trims
    // them itself.
    std::vector<std::string> args{"capture-pane", "-p", "-N", "-t", "main"};
    if (escapes) args.push_back("-e");
    return Tmux(args);
}

std::vector<std::string> TmuxSession::Lines() const {
    std::vector<std::string> lines;
    std::string text = Capture();
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(Trimmed(text.substr(start, end - start)));
    return lines;
}

bool TmuxSession::WaitFor(const std::string& text, int timeoutMs) const {
    if (!WaitUntil([&] { return Capture().find(text) != std::string::npos; }, timeoutMs)) return false;
    // The text may come with the first part of a redraw: wait until the
    // screen, colours included, stays the same between two looks.
    std::string before = Capture(true);
    // This wait has a full timeout of its own, so the whole call can take about twice timeoutMs.
    return WaitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            std::string now = Capture(true);
            bool settled = now == before;
            before = now;
            return settled;
        },
        timeoutMs);
}

bool TmuxSession::WaitUntilGone(const std::string& text, int timeoutMs) const {
    return WaitUntil([&] { return Capture().find(text) == std::string::npos; }, timeoutMs);
}

std::string TmuxSession::Format(const std::string& format) const {
    return Trimmed(Tmux({"display-message", "-p", "-t", "main", format}));
}

pid_t TmuxSession::PanePid() const { return (pid_t)atoi(Format("#{pane_pid}").c_str()); }

std::vector<pid_t> TmuxSession::PaneProcesses() const {
    // Parents of every process, from /proc.
    std::vector<std::pair<pid_t, pid_t>> parents;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* d = readdir(proc)) {
            pid_t pid = (pid_t)atoi(d->d_name);
            // Names in /proc that aren't numbers come out of atoi as 0 and are skipped.
            if (pid <= 0) continue;
            FILE* f = fopen(("/proc/" + std::string(d->d_name) + "/stat").c_str(), "r");
            if (!f) continue;
            char text[1024];
            size_t n = fread(text, 1, sizeof text - 1, f);
            fclose(f);
            text[n] = 0;
            const char* close = strrchr(text, ')');  // the name may hold blanks
            int parent = 0;
            // After the name come the state and the parent: from "12 (a b) S 7" the S is skipped
            // and 7 is read.
            if (close && sscanf(close + 1, " %*c %d", &parent) == 1) parents.push_back({pid, (pid_t)parent});
        }
        closedir(proc);
    }
    std::vector<pid_t> found{PanePid()};
    // The list grows while it is walked, so children of children are found too; an index stays
    // valid when push_back moves the elements. With pane 50, 60 under 50 and 70 under 60, the
    // result is 50, 60, 70.
    for (size_t i = 0; i < found.size(); ++i)
        for (auto [pid, parent] : parents)
            if (parent == found[i]) found.push_back(pid);
    return found;
}

void TmuxSession::Resize(int columns, int rows) const {
    Tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::vector<std::vector<CapturedCell>> ParseCapture(const std::string& capture) {
    std::vector<std::vector<CapturedCell>> rows(1);
    // Colours and attributes stay in force until a sequence changes them, also across row ends.
    CapturedCell state;
    for (size_t i = 0; i < capture.size();) {
        unsigned char c = (unsigned char)capture[i];
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            size_t end = capture.find_first_of("ABCDEFGHJKSTfmhlnsu", i + 2);
            if (end == std::string::npos) break;
            if (capture[end] == 'm') {
                std::vector<int> p;
                std::string number;
                // The added semicolon closes the last number. An empty parameter counts as 0, so a
                // bare ESC[m resets everything.
                for (char ch : capture.substr(i + 2, end - i - 2) + ";") {
                    if (ch == ';' || ch == ':') {
                        p.push_back(number.empty() ? 0 : atoi(number.c_str()));
                        number.clear();
                    } else {
                        number += ch;
                    }
                }
                for (size_t k = 0; k < p.size(); ++k) {
                    int v = p[k];
                    // Takes the parameters after 38 or 48 and moves k past them, so they aren't
                    // read as attributes. 38;5;208 gives 208; 38;2;1;2;3 gives 256 + 0x010203 =
                    // 66307. The 256 keeps direct colours apart from palette numbers.
                    auto colour = [&](int& target) {
                        if (k + 1 < p.size() && p[k + 1] == 5 && k + 2 < p.size()) {
                            target = p[k + 2];
                            k += 2;
                        } else if (k + 1 < p.size() && p[k + 1] == 2 && k + 4 < p.size()) {
                            target = 256 + (p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]);
                            k += 4;
                        }
                    };
                    if (v == 0) state = CapturedCell{};
                    else if (v == 1) state.bold = true;
                    else if (v == 4) state.underline = true;
                    else if (v == 5) state.blink = true;
                    else if (v == 7) state.reverse = true;
                    else if (v == 8) state.hidden = true;
                    else if (v == 22) state.bold = false;
                    else if (v == 24) state.underline = false;
                    else if (v == 25) state.blink = false;
                    else if (v == 27) state.reverse = false;
                    else if (v == 28) state.hidden = false;
                    else if (v >= 30 && v <= 37) state.fg = v - 30;
                    else if (v == 38) colour(state.fg);
                    else if (v == 39) state.fg = -1;
                    else if (v >= 40 && v <= 47) state.bg = v - 40;
                    else if (v == 48) colour(state.bg);
                    else if (v == 49) state.bg = -1;
                    else if (v >= 90 && v <= 97) state.fg = v - 90 + 8;
                    else if (v >= 100 && v <= 107) state.bg = v - 100 + 8;
                }
            }
            i = end + 1;
        } else {
            // The lead byte tells the length of the UTF-8 character: 0xE2 means three bytes, which
            // together make one cell.
            size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            CapturedCell cell = state;
            cell.glyph = capture.substr(i, n);
            rows.back().push_back(cell);
            i += n;
        }
    }
    // A newline at the end has opened a row that holds nothing; an empty capture gives no rows at
    // all.
    if (rows.back().empty()) rows.pop_back();
    return rows;
}
