#include "converter/dialogue/settings_file.h"

#include <string.h>
#include <sys/stat.h>

#include <vector>

#include "converter/writer/self_listing_file.h"
#include "dialogs/operator_error.h"
#include "platform/files/dos_directories.h"
#include "platform/files/dos_files.h"
#include "platform/files/dos_names.h"
#include "platform/files/path_lookup.h"
#include "toolkit/string_utils.h"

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

// Whether the source field's lookup of this name (FindFileOnPath, as the
// dialogue looks up an answer) finds the file.
bool NamesFile(StringRef name, const struct stat& file) {
    std::string found;
    String shown;
    struct stat st;
    return name.len > 0 && name.len <= CountedString<79>::Capacity &&
           FindFileOnPath(Cp437ToUtf8(name), true, found, shown) && stat(found.c_str(), &st) == 0 &&
           st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

String UpperCased(String name) {
    for (unsigned i = 0; i < name.len; ++i) name.ch[i] = UpCaseChar(name.ch[i]);
    return name;
}

// The form of the source that SaveSettings stores (see there); empty when
// none fits.
String RememberedSource(StringRef shownName, const std::string& realPath) {
    String none;
    none.len = 0;
    struct stat file;
    if (stat(realPath.c_str(), &file) != 0) return none;
    std::vector<String> forms;
    // A relative name finds the file only from this directory, where the next
    // run finds this settings file first.
    std::string current = CurrentDirectoryPath();
    size_t slash = SettingsFileName.find_last_of('/');
    bool settingsHere = slash == std::string::npos || SettingsFileName.substr(0, slash ? slash : 1) == current;
    std::string prefix = current == "/" ? current : current + "/";
    if (settingsHere && !current.empty() && realPath.size() > prefix.size() && realPath.starts_with(prefix)) {
        String relative = Utf8ToCp437(realPath.substr(prefix.size()));
        forms.push_back(UpperCased(relative));
        forms.push_back(relative);
    }
    String shown;
    shown.Assign(shownName);
    forms.push_back(shown);
    forms.push_back(Utf8ToCp437(realPath));
    for (const String& form : forms)
        if (NamesFile(form, file)) return form;
    return none;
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

void SaveSettings(StringRef shownName, const std::string& realPath, StringRef targetName, unsigned margin) {
    String remembered = RememberedSource(shownName, realPath);
    // The bytes behind each string's last character are written as zeros.
    memset(&Settings.LastSource, 0, sizeof Settings.LastSource);
    memset(&Settings.TargetBase, 0, sizeof Settings.TargetBase);
    Settings.LastSource.Assign(remembered);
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
