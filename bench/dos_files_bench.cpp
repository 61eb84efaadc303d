// Throughput of the buffered file services: a file of 82-byte text lines
// written through a temporary file and put in place, then read back in
// blocks. Run: ./build/dos_files_bench [directory] [megabytes]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/core/process.h"

namespace {
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
}  // namespace

int main(int argc, char** argv) {
    std::string directory = argc > 1 ? argv[1] : ".";
    // The cast comes before the shift, so the default 1024 becomes 1,073,741,824 bytes in size_t
    // arithmetic.
    size_t total = (size_t)(argc > 2 ? atol(argv[2]) : 1024) << 20;
    std::string target = directory + "/dos-files-bench.out";
    // The file services take the name in code page 437, while remove() below needs the original
    // bytes in target.
    String name = Cp437FromUtf8(target.data(), target.size());
    char line[82];
    memset(line, 'x', 80);
    line[80] = 13;
    line[81] = 10;

    // Creating the temporary file and committing it both count in the write time.
    auto start = std::chrono::steady_clock::now();
    DosFile f;
    TemporaryFile temp;
    CreateTemporaryFile(f, name, temp);
    StartReplacement(f, temp);
    // Only whole lines are written, so the file can pass total by up to 81 bytes: 1 MiB takes
    // 12,788 lines, 1,048,616 bytes.
    for (size_t n = 0; n < total; n += sizeof line) WriteBuffered(f, line, sizeof line);
    uint16_t commit = CommitTemporaryFile(f, temp);
    double written = Seconds(start);

    start = std::chrono::steady_clock::now();
    OpenForReading(f, name);
    size_t got = 0;
    // An empty block ends the loop.
    for (ByteBlock b = ReadBlock(f); b.size; b = ReadBlock(f)) got += b.size;
    CloseFile(f);
    double read = Seconds(start);
    remove(target.c_str());

    // Checked after remove(), so a failed run also tries to delete its target.
    if (commit || f.error) {
        printf("failed: error %u\n", commit ? commit : f.error);
        return 1;
    }
    printf("written %zu MiB in lines of 82 bytes and put in place: %.2f GB/s\n", total >> 20, total / written / 1e9);
    printf("read back in blocks: %.2f GB/s (%zu bytes)\n", got / read / 1e9, got);
    return 0;
}
