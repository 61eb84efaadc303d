/*
 * Runs one DOSBox process per call and turns the file it leaves behind into DosPage values.
 * RunInDosbox writes the keys, the feeder and the configuration into the directory, spawns DOSBox
 * under the timeout command and polls until that child has ended. While it polls it notes when
 * each whole record appeared in PAGES.BIN; afterwards it parses the records and pairs them with
 * those times by index. Calls share nothing but the directory, whose files are overwritten, so two
 * sessions must not use the same one at once.
 */
#include "tests/support/dosbox_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "tests/support/file_contents.h"

extern char** environ;

namespace {

// A record of the feeder: 8 bytes (kind, exit code, cursor column and row,
// first and last scan line, video mode, 0), then the page's 4000 bytes.
constexpr size_t RecordHeader = 8, PageBytes = 80 * 25 * 2;

// DOSBox waits for nothing at its end; a session that runs longer than this
// is stuck (a program that never asks for a key, a feeder that failed).
constexpr const char* SessionLimitSeconds = "60";

// RunInDosbox replaces the two marks by length, 9 characters for %MACHINE% and 8 for %CYCLES%, so
// a renamed mark needs its new length there.
const char* const Configuration = R"([sdl]
output=surface
[dosbox]
machine=%MACHINE%
memsize=16
[render]
frameskip=10
[cpu]
core=normal
cputype=auto
cycles=%CYCLES%
[mixer]
nosound=true
[speaker]
pcspeaker=false
[joystick]
joysticktype=none
[dos]
xms=true
ems=false
umb=false
[autoexec]
)";

}  // namespace

std::string DosPage::RowCodes(int row) const {
    std::string codes;
    for (int column = 1; column <= 80; ++column) codes += (char)(Cell(column, row) & 0xFF);
    return codes;
}

std::string DosboxMissing() {
    if (std::string(BREVIKON_DOSBOX).empty()) return "DOSBox is not installed (tools/install_test_deps.sh installs it)";
    if (std::string(BREVIKON_KEY_FEEDER).empty())
        return "the key feeder was not built: nasm is missing (tools/install_test_deps.sh installs it)";
    return {};
}

std::vector<DosPage> RunInDosbox(const std::string& directory, const std::string& command,
                                 const std::vector<uint16_t>& keys, const std::string& machine,
                                 const std::string& cycles) {
    std::string keyBytes;
    // Low byte first, as the PC stores a word: KeyWord(13, 0x1C) is 0x1C0D and becomes the bytes
    // 0D 1C.
    for (uint16_t k : keys) keyBytes += std::string{(char)(k & 0xFF), (char)(k >> 8)};
    std::ofstream(directory + "/KEYS.BIN", std::ios::binary) << keyBytes;
    std::ofstream(directory + "/KEYS.COM", std::ios::binary) << ReadFile(BREVIKON_KEY_FEEDER);
    std::string configuration = Configuration;
    configuration.replace(configuration.find("%MACHINE%"), 9, machine);
    configuration.replace(configuration.find("%CYCLES%"), 8, cycles);
    std::string confPath = directory + "/dosbox.conf";
    std::ofstream(confPath) << configuration;
    // Pages of an earlier session would otherwise count as arrivals of this one, and be returned
    // as its result if DOSBox saved none.
    unlink((directory + "/PAGES.BIN").c_str());

    // Its own home, where DOSBox keeps a configuration of its own.
    std::vector<std::string> words = {"timeout", SessionLimitSeconds, BREVIKON_DOSBOX, "-conf", confPath,
                                      "-c", "mount c " + directory, "-c", "c:", "-c", "KEYS", "-c", command,
                                      "-c", "exit"};
    std::vector<std::string> settings = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + directory,
                                         "PATH=/usr/bin:/bin"};
    // These pointers lead into the strings of words and settings, so neither vector may change
    // before the spawn.
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& s : settings) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    auto start = std::chrono::steady_clock::now();
    int failed = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return {};
    // Every millisecond, how many records the file holds: when each page came.
    std::vector<double> arrivals;
    std::string pagesPath = directory + "/PAGES.BIN";
    int status;
    for (;;) {
        // The child is asked about before the file is measured, so the pass that sees its end
        // still measures the finished file and gives the last records a time.
        pid_t ended = waitpid(pid, &status, WNOHANG);
        struct stat st;
        // Only whole records count. One is 8 + 4000 = 4008 bytes, so with one arrival noted the
        // second is added once the file reaches 8016 bytes; several that came since the last look
        // get nearly the same time.
        if (stat(pagesPath.c_str(), &st) == 0)
            while ((size_t)st.st_size >= (arrivals.size() + 1) * (RecordHeader + PageBytes))
                arrivals.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (ended == pid) break;
        usleep(1000);
    }
    // timeout exits with 124 when the limit has passed, so a stuck session gives no pages, not
    // even those it had saved.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};

    // Without a file this is the text "<missing>", which is shorter than a record, so the loop
    // below gives no pages.
    std::string bytes = ReadFile(pagesPath);
    std::vector<DosPage> pages;
    for (size_t at = 0; at + RecordHeader + PageBytes <= bytes.size(); at += RecordHeader + PageBytes) {
        const uint8_t* r = (const uint8_t*)bytes.data() + at;
        DosPage p;
        p.kind = (char)r[0];
        p.exitCode = r[1];
        p.cursorColumn = r[2];
        p.cursorRow = r[3];
        p.cursorFirstLine = r[4];
        p.cursorLastLine = r[5];
        p.videoMode = r[6];
        for (size_t i = 0; i < PageBytes; i += 2) p.cells.push_back((uint16_t)(r[RecordHeader + i] | r[RecordHeader + i + 1] << 8));
        if (pages.size() < arrivals.size()) p.seconds = arrivals[pages.size()];
        pages.push_back(p);
    }
    return pages;
}
