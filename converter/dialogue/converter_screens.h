// The Converter's own screens: the title banner heading every screen, the two
// prompt fields with their key-hint row, the file-error screen and the abort
// screen.
#pragma once
#include <string>
#include "platform/core/counted_string.h"

// A file of the run: its name as the screens show it (upper case, code page
// 437) and the real path it stands for (the bytes of the file system, found
// from what the user typed or chose). Empty while not yet known.
struct RunFile {
    String shown{};
    std::string path;
};

extern CountedString<15> ProgramName;
extern CountedString<7> ProgramVersion;
extern CountedString<8> ProgramDate;

// Colour text mode, the title box over rows 1 to 4; leaves yellow on blue and
// the whole screen as the text window.
void ShowTitleBanner();

// Edit at the cursor's place: a field reaching to column 69 of the text
// area, or one of 8 characters for a base name. ESC ends the run with the
// abort screen; otherwise the answer stays in the field and the cursor goes
// to the start of the next row.
String PromptField(StringRef text);
String PromptBaseName(StringRef text);

// The file-error screen naming the kind of file ("Quell", "Ziel" or the
// target name), then the source and the target name where they exist; ends
// the program with end code 1.
[[noreturn]] void ShowFileError(StringRef kind, const RunFile& source, const RunFile& target);
// The abort screen; ends the program with end code 2.
[[noreturn]] void ShowUserAbort();
