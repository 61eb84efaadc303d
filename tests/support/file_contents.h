// The whole of a file, byte for byte, for comparing what a program wrote with
// what it should have written. A file that cannot be opened reads as
// "<missing>", so that no expected text, not even an empty one, matches a
// file that is not there.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <string>

inline std::string ReadFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return "<missing>";
    std::string s;
    char b[65536];
    for (ssize_t n; (n = read(fd, b, sizeof b)) > 0;) s.append(b, (size_t)n);
    close(fd);
    return s;
}
