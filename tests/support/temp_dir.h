// A fresh directory directly under /tmp for the files of a test, removed with
// everything in it when the object goes. Directly under /tmp, so that full
// names stay short enough for one screen row. Permissions a test took away
// (a read-only directory, a file without rights) are given back first, so
// that the removal is not stopped by them.
#pragma once
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& prefix = "bvk") {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {  // no test can go on without it
            perror("mkdtemp");
            abort();
        }
        path_ = pattern;
    }
    ~TemporaryDirectory() {
        // Rights back on the way down; a directory that could not be read
        // is entered only by the next pass, after its rights came back.
        static bool unreadable;
        for (int pass = 0; pass < 16; ++pass) {
            unreadable = false;
            nftw(path_.c_str(), [](const char* p, const struct stat* st, int type, FTW*) {
                if (type == FTW_DNR) unreadable = true;
                if (type == FTW_D || type == FTW_DNR) chmod(p, (st->st_mode & 07777) | S_IRWXU);
                return 0;
            }, 16, FTW_PHYS);
            if (!unreadable) break;
        }
        nftw(path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
