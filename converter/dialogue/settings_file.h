// The settings file: the choices of the last run that reached its report,
// offered again as the starting values of the next run. One 92-byte record.
#pragma once
#include <stdint.h>
#include <string>
#include "platform/core/counted_string.h"
#include "platform/core/pc_colours.h"

struct SettingsRecord {
    CountedString<79> LastSource;  // offset 0
    CountedString<8> TargetBase;   // offset 80
    uint8_t Margin;                // offset 89, 0 to 20
    uint8_t TextColour;            // offset 90, the document text in the Viewer
    uint8_t HelpColour;            // offset 91, the Viewer's status and key lines
};
static_assert(sizeof(SettingsRecord) == 92, "the record is stored byte for byte");

// Colours of a run that finds no settings file: light grey on blue for the
// document, black on light grey for the Viewer's bars.
inline constexpr uint8_t DefaultTextColour = ColourAttribute(LightGrey, Blue);
inline constexpr uint8_t DefaultHelpColour = ColourAttribute(Black, LightGrey);

extern SettingsRecord Settings;
// "BREVIKON.CFG" until LoadSettings finds the file; then its real full path,
// whole: a name cut to fit a field would name another file.
extern std::string SettingsFileName;

// Fills the record from the file found in the current directory or along
// PATH; a file that cannot be read gives operator error 5, and so does one
// that is no ordinary file (a pipe, a device), which is never read.
void LoadSettings();
// Stores the source name, the target's base name (the part before its first
// ".", cut to 8), the margin and the record's colours; a file that cannot be
// written gives operator error 5. The source is stored in a form that the
// source field of the next run finds it by (a cut name would name another
// file, or none): its name relative to the current directory when the
// settings file is the one in the current directory and that name fits the
// 79 characters, otherwise its full name (`shownName`, the full name the
// screens show) if that fits, each upper-cased, or in its real case where
// the upper-cased name finds a twin that differs only in case; otherwise
// nothing, so that the next run asks. `realPath` is the file's real path.
void SaveSettings(StringRef shownName, const std::string& realPath, StringRef targetName, unsigned margin);
