// The Windows Viewer's first function once the unpacker has expanded it (the
// loader calls a program's entry without arguments): the command line is
// the system's one string, GetCommandLineW, whose words beyond the program's
// name are the parameters. The Viewer only asks whether there is one.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/core/exit_path.h"
#include "platform/core/process.h"
#include "viewer/viewer_start.h"

namespace {

bool Blank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Whether anything follows the program's name, which runs to the closing
// quote when it begins with one and otherwise to the first blank, as the C
// runtime of Windows splits it. Dropping a file onto the program gives its
// name as a parameter.
bool HasParameter(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"') ++line;
        if (*line) ++line;
    } else {
        while (*line && !Blank(*line)) ++line;
    }
    while (Blank(*line)) ++line;
    return *line != 0;
}

}  // namespace

extern "C" [[noreturn, gnu::used]] void ViewerWindowsStart() {
    int argc = HasParameter(GetCommandLineW()) ? 2 : 1;
    ProcessStart(argc, nullptr, nullptr);
    ExitProgram(ViewerMain(argc, nullptr));
}
