#include "tests/viewer/viewer_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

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
    std::string path = NextPath();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string WriteSelfListingFile(const std::string& document, uint8_t textColour, uint8_t barColour) {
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
    for (int row = 2; row <= 24; ++row) rows.push_back(memory::RowCodes(row));
    return rows;
}

