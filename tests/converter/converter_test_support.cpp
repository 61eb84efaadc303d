/*
 * Gives the Converter tests their files, their scripted keys and their helper processes. Three
 * parts lean on a second thread or process: work run without root rights reports back through a
 * pipe, a thread keeps enlarging a source file until its object dies, and a sealed copy of the
 * test program is made by an external tool on first use. The key helpers only add to the memory
 * backend's script, so they are called before the run that consumes the keys.
 */
#include "tests/converter/converter_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "tests/support/memory_backend.h"
#include "tests/support/viewer_area.h"
#include "viewer/viewer_image.h"

namespace converter_test {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Uses lstat, so a symbolic link that points nowhere still counts as existing.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A directory that cannot be opened gives an empty list, just as an empty one does; the order is
// whatever readdir yields.
std::vector<std::string> DirectoryNames(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

std::string AsOrdinaryUser(const std::function<std::string()>& work) {
    int ends[2];
    if (pipe(ends) != 0) return "child failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        std::string result = work();
        _exit(write(ends[1], result.data(), result.size()) == (ssize_t)result.size() ? 0 : 101);
    }
    // While the parent held this end open, the read loop below would never see the end of the
    // data.
    close(ends[1]);
    std::string result;
    char buffer[4096];
    // Read to the end before waiting: a child with more output than the pipe holds blocks in write
    // until someone reads.
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) result.append(buffer, (size_t)n);
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child failed";
}

GrowingFile::GrowingFile(const std::string& path, bool fromFirstOpening) : fd(open(path.c_str(), O_WRONLY)) {
    // Told of the first opening of the file (the free-space check only
    // looks at its size).
    int watch = fromFirstOpening ? inotify_init1(IN_CLOEXEC) : -1;
    // The constructor's own open came before this watch, so it does not count as the first
    // opening.
    if (watch >= 0) inotify_add_watch(watch, path.c_str(), IN_OPEN);
    constexpr off_t Step = (off_t)1 << 30;
    struct stat st;
    off_t size = fd >= 0 && fstat(fd, &st) == 0 ? st.st_size : 0;
    // Grown at once, before the caller goes on, where nothing is waited for.
    if (!fromFirstOpening && ftruncate(fd, size += Step) != 0) ADD_FAILURE() << "cannot grow " << path;
    grower = std::thread([this, watch, size]() mutable {
        pollfd opened = {watch, POLLIN, 0};
        // poll returns 0 after each 10 ms without an opening, which lets the loop notice stop; an
        // event or an error ends it.
        while (watch >= 0 && !stop && poll(&opened, 1, 10) == 0) {
        }
        if (watch >= 0) close(watch);
        // From a file of Start bytes (256 MiB), the first step reaches 1.25 GiB.
        for (size += Step; !stop && ftruncate(fd, size) == 0; size += Step) usleep(10000);
    });
}

GrowingFile::~GrowingFile() {
    stop = true;
    // The thread still uses fd, so it must have ended before the descriptor is closed.
    grower.join();
    if (fd >= 0) close(fd);
}

const std::string& SealedImage() {
    static std::string path = [] {
        // Static, so that the directory outlives this initialiser and the returned path stays
        // valid for later tests.
        static TemporaryDirectory dir;
        chmod(dir.Path().c_str(), 0755);  // readable for runs without the rights of root
        std::string copy = dir / "sealed-image";
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) throw std::runtime_error("readlink");
        self[n] = 0;
        WriteFile(copy, ReadFile(self));
        pid_t pid = fork();
        if (pid == 0) {
            execl(BREVIKON_SEAL_TOOL, BREVIKON_SEAL_TOOL, copy.c_str(), (char*)nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("sealing failed");
        return copy;
    }();
    return path;
}

void TypeKey(uint8_t code) {
    memory::After(500);
    memory::Key(code);
}

void TypeKeys(const std::string& text) {
    for (char c : text) TypeKey((uint8_t)c);
}

void TypeEnter() {
    memory::After(500);
    memory::Enter();
}

void TypeEscape() {
    memory::After(500);
    memory::Escape();
}

std::string ExpectedViewerArea(uint8_t textColour, uint8_t helpColour) {
    return ViewerAreaOf(std::string((const char*)ViewerImages[0]->bytes, ViewerImages[0]->size), textColour, helpColour);
}

// Whether the process holds a file of the directory open other than the
// source: the new file, named or not ("/dir/#123 (deleted)" for an unnamed one).
bool WritesInto(pid_t pid, const std::string& directory, const std::string& source) {
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(fds.c_str());
    if (!d) return false;
    bool writing = false;
    while (dirent* e = readdir(d)) {
        char link[4096];
        ssize_t n = readlink((fds + "/" + e->d_name).c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        std::string target(link, (size_t)n);
        // The added slash keeps a sibling out: for /tmp/a, the file /tmp/ab/x does not match.
        if (target.rfind(directory + "/", 0) == 0 && target != directory + "/" + source) writing = true;
    }
    closedir(d);
    return writing;
}

}  // namespace converter_test
