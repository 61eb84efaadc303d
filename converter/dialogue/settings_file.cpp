#include "converter/dialogue/settings_file.h"

#include <string.h>

#include "converter/writer/self_listing_file.h"
#include "dialogs/operator_error.h"
#include "platform/files/path_lookup.h"
#include "platform/files/dos_files.h"

SettingsRecord Settings;
std::string SettingsFileName;

namespace {

constexpr int16_t FileNotOpened = 5;

// The file is outside input: lengths beyond the capacities and a margin
// beyond the allowed range are cut back.
void ClampRecord() {
    if (Settings.LastSource.len > CountedString<79>::Capacity) Settings.LastSource.len = CountedString<79>::Capacity;
    if (Settings.TargetBase.len > CountedString<8>::Capacity) Settings.TargetBase.len = CountedString<8>::Capacity;
    if (Settings.Margin > MaxMargin) Settings.Margin = MaxMargin;
}

}  // namespace

void LoadSettings() {
    Settings.LastSource.len = 0;
    Settings.TargetBase.len = 0;
    Settings.Margin = 1;
    Settings.TextColour = DefaultTextColour;
    Settings.HelpColour = DefaultHelpColour;
    SettingsFileName = "BREVIKON.CFG";

    std::string found;
    String shown;
    if (!FindFileOnPath(SettingsFileName, false, found, shown)) return;
    SettingsFileName = found;

    DosFile file;
    OpenForReadWriteAtPath(file, SettingsFileName);
    RequireOrdinaryFile(file);
    ReadRecord(file, &Settings, sizeof Settings);
    CloseFile(file);
    if (file.error) ShowOperatorError(FileNotOpened);
    ClampRecord();
}

void SaveSettings(StringRef sourceName, StringRef targetName, unsigned margin) {
    // The bytes behind each string's last character are written as zeros.
    memset(&Settings.LastSource, 0, sizeof Settings.LastSource);
    memset(&Settings.TargetBase, 0, sizeof Settings.TargetBase);
    Settings.LastSource.Assign(sourceName);
    StringRef base{targetName.ch, 0};
    while (base.len < targetName.len && targetName.ch[base.len] != '.') ++base.len;
    Settings.TargetBase.Assign(base);
    Settings.Margin = (uint8_t)(margin < MaxMargin ? margin : MaxMargin);

    DosFile file;
    CreateFileAtPath(file, SettingsFileName);
    RequireOrdinaryFile(file);
    WriteBytes(file, &Settings, sizeof Settings);
    CloseFile(file);
    if (file.error) ShowOperatorError(FileNotOpened);
}
