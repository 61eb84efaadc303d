// The Windows Viewer's DOS stub is a DOS program of its own: started under
// DOS (here DOSBox, headless), the file says in German that it needs Windows
// and how a file for DOS is made, and ends with 1.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"
#include "tests/support/viewer_area.h"
#include "tests/support/viewer_machines.h"

namespace {

TEST(WindowsImage, UnderDosItSaysThatItNeedsWindows) {
    ViewerMachine windows = ViewerMachineFor("windows");
    if (!windows.image) GTEST_SKIP() << windows.missing;
    if (RunShell("command -v dosbox").empty()) GTEST_SKIP() << "DOSBox is not installed";
    TemporaryDirectory dir;
    std::ofstream(dir / "BRIEF.EXE", std::ios::binary)
        << ViewerAreaOf(std::string((const char*)windows.image->bytes, windows.image->size), 0x1E, 0x30)
        << "Zeile 1\r\n\r\n--Ende--\r\n";
    // DOS's own shell writes the program's output into a file, and its end
    // code into another.
    RunShell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 dosbox -c " + ShellQuote("mount c " + dir.Path()) +
             " -c c: -c " + ShellQuote("BRIEF.EXE > OUT.TXT") + " -c " + ShellQuote("IF ERRORLEVEL 1 ECHO 1 > CODE.TXT") +
             " -c exit > /dev/null 2>&1");
    EXPECT_EQ(ReadFile(dir / "OUT.TXT"),
              "Diese Datei braucht Windows (64 Bit).\r\n"
              "Eine Fassung f\x81r DOS schreibt: brevikon --arch=dos\r\n");
    EXPECT_EQ(ReadFile(dir / "CODE.TXT"), "1\r\n");
}

}  // namespace
