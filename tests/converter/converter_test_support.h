// Shared pieces of the Converter tests: byte-exact file writing (reading is
// tests/support/file_contents.h, included here), sealed copies of an
// executable for the integrity check, and keys typed one after another,
// tests in a fresh current directory.
#pragma once
#include <stdint.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/counted_string.h"
#include "tests/support/counted_text.h"
#include "tests/support/file_contents.h"
#include "tests/support/screen_rows.h"
#include "tests/support/temp_dir.h"

namespace converter_test {

void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Names in the directory (without "." and "..").
std::vector<std::string> DirectoryNames(const std::string& path);

// A test whose current directory is a fresh temporary one, `dir`, with the
// one before back afterwards. Fixtures that set up more call these first.
class InFreshDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(getcwd(home, sizeof home));
        ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(home), 0); }
    TemporaryDirectory dir;

private:
    char home[4096];
};
// Whether the process holds a file of the directory open other than the
// source: the new file, named or not.
bool WritesInto(pid_t pid, const std::string& directory, const std::string& source);


// Runs `work` in a child process without the rights of root (when the tests
// run as root, whom no mode bits stop, the child becomes the user nobody)
// and gives back what it returned; "child failed" when the child could not
// give the rights up or did not end normally.
std::string AsOrdinaryUser(const std::function<std::string()>& work);

// A source of one endless line of zeros, for conversions that must last
// until a test ends them: a file of holes that grows by a GiB every 10 ms,
// far faster than any reading of holes goes, until this object ends. So
// that the Converter's free-space check passes on any disk, it is small while
// the check looks: made after the check (a dialogue asks its questions in
// between), or, with `fromFirstOpening`, made GrowingFile::Start bytes long
// by the test and growing only from the Converter's opening of it on (batch
// mode opens it right after the check), while it reads those bytes.
class GrowingFile {
public:
    static constexpr off_t Start = (off_t)256 << 20;
    GrowingFile(const std::string& path, bool fromFirstOpening);
    ~GrowingFile();

private:
    int fd;
    std::atomic<bool> stop{false};
    std::thread grower;
};

// A copy of the running test program, sealed by the build's sealing tool:
// the file the integrity check accepts. Made once per test program.
const std::string& SealedImage();


// Script keys for a run: each key half a second after the one before, so
// that every prompt and colour picker sees its own key.
void TypeKeys(const std::string& text);
void TypeKey(uint8_t code);
void TypeEnter();
void TypeEscape();
inline constexpr uint8_t CtrlY = 25;

// The viewer area that every written file starts with, for these colours.
std::string ExpectedViewerArea(uint8_t textColour, uint8_t helpColour);

}  // namespace converter_test
