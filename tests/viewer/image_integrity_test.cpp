// The Viewer image proves itself before it runs: a self-listing file cut
// short or with one changed byte writes one line to standard error and ends
// with 1, and sends nothing to standard output. Each machine's image is
// tried, another Linux machine's under qemu-user, the Windows image under
// wine.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/empty_proc.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_machines.h"
#include "tests/support/viewer_area.h"
#include "viewer/image_packing.h"
#include "viewer/viewer_image.h"
#include "viewer/windows/image_layout.h"

namespace {

struct Outcome {
    int status;  // the exit code; 128 + n for signal n, 124 for a hang
    std::string out, err;
};

class ImageIntegrity : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (!machine_.missing.empty()) GTEST_SKIP() << machine_.missing;
        sound_ = ViewerAreaOf(std::string((const char*)machine_.image->bytes, machine_.image->size), 0x1E, 0x70);
        for (int i = 1; i <= 50; ++i) sound_ += "Zeile " + std::to_string(i) + "\r\n";
    }

    // Runs the file's bytes as a program with a parameter (a sound Viewer
    // then writes its notice and ends with 0), input from /dev/null, started
    // by these words (the machine's own by default), without /proc if told.
    // A hang ends after a minute: wine alone may take seconds to start on a
    // loaded machine.
    Outcome Run(const std::string& bytes, const std::string& run = "", bool withoutProc = false) {
        std::string path = directory_ / "BRIEF.EXE", err = directory_ / "err";
        std::ofstream(path, std::ios::binary) << bytes;
        chmod(path.c_str(), 0755);
        Outcome o;
        std::string line = "timeout 60 " + (run.empty() ? machine_.run : run) + ShellQuote(path) + " x </dev/null 2>" +
                           ShellQuote(err);
        o.out = RunShell(withoutProc ? WithoutProc(line) : line, &o.status);
        o.err = ReadFile(err);
        return o;
    }

    // The unpacker's own first instructions, what it runs to report a
    // damaged image, and the headers the system reads cannot vouch for
    // themselves; every byte behind the message (its last form, UTF-8 in the
    // Windows image) is proven before it runs, and so is the DOS program in
    // front of the Windows headers, which the loader never reads.
    unsigned FirstProvenByte() const {
        size_t at = sound_.find(machine_.corruptMessage);
        return at == std::string::npos || at >= ImageSize() ? 0 : (unsigned)(at + machine_.corruptMessage.size());
    }
    unsigned ImageSize() const { return machine_.image->size; }
    ViewerMachine machine_ = ViewerMachineFor(GetParam());
    TemporaryDirectory directory_;
    std::string sound_;
};

TEST_P(ImageIntegrity, SoundFileRuns) {
    Outcome o = Run(sound_);
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("Datei wurde mit BREVIKON erstellt."), std::string::npos) << o.out;
    EXPECT_EQ(o.err, "");
}

// Cut one word and one byte short, inside the last page, and on Linux also
// inside the first pages, at page boundaries and every 1,000 bytes:
// natively and under qemu-user alike (the host's image under the host's qemu
// too, where it is installed), and without /proc. The emulator reads the
// image's pages itself and must not be handed one past the file's end. The
// Windows loader refuses a file cut before the last 512 bytes of its
// section itself (wine: "Bad EXE format"): there only the cuts within them.
TEST_P(ImageIntegrity, FileCutShortIsReported) {
    ASSERT_GT(FirstProvenByte(), 0u);
    std::vector<size_t> lengths = {(size_t)ImageSize() - 300, (size_t)ImageSize() - 4, (size_t)ImageSize() - 1};
    std::vector<std::string> runs{machine_.run};
    std::vector<bool> procs{false};
    if (!machine_.windows) {
        for (size_t length : {(size_t)FirstProvenByte() + 64, (size_t)4096, (size_t)8192, (size_t)12288, (size_t)12289})
            if (length < ImageSize()) lengths.push_back(length);
        for (size_t length = 1000; length < ImageSize(); length += 1000) lengths.push_back(length);
        std::string hostEmulator = EmulatorFor(GetParam());
        if (machine_.run.empty() && !RunShell("command -v " + hostEmulator).empty()) runs.push_back(hostEmulator + " ");
        if (EmptyProcAvailable()) procs.push_back(true);
    }
    for (const std::string& run : runs) {
        for (bool withoutProc : procs) {
            for (size_t length : lengths) {
                SCOPED_TRACE(run + (withoutProc ? "without /proc, " : "") + std::to_string(length));
                Outcome o = Run(sound_.substr(0, length), run, withoutProc);
                EXPECT_EQ(o.status, 1);
                EXPECT_EQ(o.err, machine_.corruptMessage);
                EXPECT_EQ(o.out, "");
            }
        }
    }
}

TEST_P(ImageIntegrity, EveryChangedByteIsReported) {
    unsigned first = FirstProvenByte();
    ASSERT_GT(first, 0u);
    // A stride through the whole image (so that the stream header or the
    // unpacker's fields, its code, the stream and its last word are all
    // hit), and the balancing word in the ELF header (in the DOS header's
    // reserved words of a Windows image). Wine takes a tenth of a second to start a
    // program: its stride is longer.
    std::vector<unsigned> positions{machine_.windows ? StubBalanceOffset : packing::BalanceOffset, ImageSize() - 1};
    for (unsigned i = first + 1; i < ImageSize(); i += machine_.windows ? 151 : 37) positions.push_back(i);
    // The DOS program of a Windows image, from behind its header up to the
    // PE headers (e_lfanew).
    unsigned peHeaders = machine_.image->bytes[0x3C] | machine_.image->bytes[0x3D] << 8;
    for (unsigned i = 64; machine_.windows && i < peHeaders; i += 13) positions.push_back(i);
    for (unsigned i : positions) {
        for (uint8_t flip : {0x01, 0x80}) {
            std::string bytes = sound_;
            bytes[i] = (char)(bytes[i] ^ flip);
            Outcome o = Run(bytes);
            ASSERT_EQ(o.status, 1) << "byte " << i;
            ASSERT_EQ(o.err, machine_.corruptMessage) << "byte " << i;
            ASSERT_EQ(o.out, "") << "byte " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, ImageIntegrity, ::testing::ValuesIn(ViewerMachineNames), ViewerMachineTestName);

}  // namespace
