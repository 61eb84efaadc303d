// Helpers of the DOS service tests: a real temporary directory that is the
// current directory while a test runs (tests/support/temp_dir.h), small file helpers, code-page-437
// strings from UTF-8, and running a check in a child process (as an ordinary
// user when the tests run as root, or with limits that would end the test).
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/counted_string.h"
#include "tests/support/counted_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"
#include "platform/files/dos_names.h"
#include "platform/core/process.h"

namespace dostest {

// A code-page-437 string from UTF-8 text.
inline String Cp(const std::string& utf8) { return Cp437FromUtf8(utf8.data(), utf8.size()); }
inline String Upper(StringRef s) {
    String u;
    u.len = 0;
    for (unsigned i = 0; i < s.len; ++i) u.Append(NameUpCase(s.ch[i]));
    return u;
}

inline void WriteFile(const std::string& path, const std::string& content, mode_t mode = 0644) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, content.data(), content.size()), (ssize_t)content.size());
    close(fd);
    chmod(path.c_str(), mode);
}

inline std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh directory under /tmp, current while the fixture lives; removed with
// everything in it afterwards. Readable and writable by everyone, so that a
// child running as an ordinary user can work in it.
class TempDirTest : public ::testing::Test {
protected:
    std::unique_ptr<TemporaryDirectory> scratch;
    std::string dir;
    std::string oldCwd;
    std::vector<std::string> envStore;
    std::vector<char*> envp;

    void SetUp() override {
        char cwd[4096];
        oldCwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
        scratch = std::make_unique<TemporaryDirectory>("dos-test");
        dir = scratch->Path();
        chmod(dir.c_str(), 0777);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        SetEnvironment({});
    }
    void TearDown() override {
        chdir(oldCwd.c_str());
        scratch.reset();
        ProcessStart(0, nullptr, nullptr);
    }
    // The environment the process services see.
    void SetEnvironment(const std::vector<std::string>& entries) {
        envStore = entries;
        envp.clear();
        for (auto& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);
        ProcessStart(0, nullptr, envp.data());
    }
    std::string Path(const std::string& relative) const { return dir + "/" + relative; }
};

// Runs check in a child process and gives the numbers it reported. With
// asOrdinaryUser and the tests running as root, the child first becomes the
// user "nobody", so that permissions apply to it.
inline std::vector<long> InChild(const std::function<std::vector<long>()>& check, bool asOrdinaryUser = false) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        if (asOrdinaryUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
        std::vector<long> values = check();
        ssize_t want = (ssize_t)(values.size() * sizeof(long));
        _exit(write(pipeEnds[1], values.data(), (size_t)want) == want ? 0 : 91);
    }
    close(pipeEnds[1]);
    std::vector<long> values;
    long v;
    while (read(pipeEnds[0], &v, sizeof v) == (ssize_t)sizeof v) values.push_back(v);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    return values;
}

}  // namespace dostest
