// The machine whose Viewer the Converter puts at the start of the files it
// writes: the machine it runs on, unless another is chosen (the command
// line's --arch). The choice holds for every file written afterwards.
#pragma once
#include "viewer/viewer_image.h"

// Every system and machine that a Viewer image is made for, one entry each:
// the name the command line and the ViewerImage give it, the other names
// it is known by (uname -m, Debian's), and whether its files are programs
// named NAME.EXE (Windows and DOS find programs by that extension).
struct MachineName {
    const char* name;
    const char* other[2];
    bool exeFile;
};
inline constexpr MachineName MachineNames[] = {
    {"x86-64", {"x86_64", "amd64"}, false},
    {"aarch64", {"arm64", nullptr}, false},
    {"windows", {"win64", nullptr}, true},
};

// The image that the next self-listing file starts with.
const ViewerImage& WrittenViewerImage();

// Chooses the machine by its name in MachineNames ("x86-64", "windows"). False, and the choice stays, when this Converter does not carry
// that machine's Viewer (its build lacked the cross compiler, or the name is
// no machine's).
bool ChooseViewerMachine(const char* name);
