#include "tests/viewer/viewer_fixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "platform/core/system_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/viewer_area.h"
#include "viewer/viewer_start.h"

namespace {

// One directory for the files of a test program, removed when it ends.
std::string TempDirectory() {
    static TemporaryDirectory dir("viewer-test");
    return dir.Path();
}

std::string NextPath() {
    static int count = 0;
    return TempDirectory() + "/DOKU" + std::to_string(++count) + ".EXE";
}

// Holds the characters ViewerOwnFile points to, so it must stay unchanged during a run.
std::string currentPath;

}  // namespace

std::string ConvertedDocument(const std::vector<std::string>& lines) {
    std::string doc;
    for (const std::string& line : lines) doc += line + "\r\n";
    return doc + "\r\n--Ende--\r\n";
}

std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("Zeile " + std::to_string(i));
    return lines;
}

std::string WriteRawFile(const std::string& bytes) {
    // Every aligned 4 KiB of zero bytes is left a hole, as a sparse file
    // holds it, so that a document with runs of zeros has holes to skip.
    constexpr size_t Page = 4096;
    std::string path = NextPath();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t at = 0; fd >= 0 && at < bytes.size(); at += Page) {
        size_t n = std::min(Page, bytes.size() - at);
        static const std::string ZeroPage(Page, '\0');
        if (n == Page && bytes.compare(at, Page, ZeroPage) == 0) continue;
        if (pwrite(fd, bytes.data() + at, n, (off_t)at) != (ssize_t)n) break;
    }
    if (fd < 0 || ftruncate(fd, (off_t)bytes.size()) != 0 || close(fd) != 0) abort();
    return path;
}

std::string WriteSelfListingFile(const std::string& document, uint8_t textColour, uint8_t barColour) {
    // The literal is split because E is a hex digit and would otherwise join the \x7f escape.
    return WriteRawFile(ViewerAreaOf("\x7f" "ELF", textColour, barColour) + document);
}

void PrepareViewer(const std::string& path) {
    // The Viewer keeps its own file open to its end; runs in one process
    // would otherwise gather descriptors.
    CloseOwnFile();
    memory::Reset();
    currentPath = path;
    Viewer.OwnFile = currentPath.c_str();
}

memory::ProgramEnd RunViewer(const std::vector<std::string>& args) { return memory::Run(ViewerMain, args); }

void RemoveViewerFile() { unlink(currentPath.c_str()); }

std::vector<std::string> PageCodes() {
    std::vector<std::string> rows;
    // Index 0 is screen row 2, index 22 is row 24.
    for (int row = 2; row <= 24; ++row) rows.push_back(memory::RowCodes(row));
    return rows;
}

