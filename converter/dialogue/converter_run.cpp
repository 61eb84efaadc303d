#include "converter/dialogue/converter_run.h"

#include <ctype.h>

#include "converter/dialogue/converter_screens.h"
#include "converter/dialogue/dialogue_write.h"
#include "converter/integrity/integrity_check.h"
#include "converter/writer/self_listing_file.h"
#include "converter/dialogue/settings_file.h"
#include "dialogs/colour_picker.h"
#include "dialogs/dialogs_startup.h"
#include "dialogs/edit_keys.h"
#include "dialogs/edit_line.h"
#include "platform/core/key_codes.h"
#include "platform/files/path_lookup.h"
#include "faults/fault_handler.h"
#include "platform/files/dos_directories.h"
#include "platform/files/dos_names.h"
#include "platform/core/exit_path.h"
#include "platform/core/pc_colours.h"
#include "platform/core/process.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "toolkit/screen_utils.h"
#include "toolkit/string_utils.h"
#include "toolkit/toolkit_startup.h"
#include "toolkit/window_stack.h"

int64_t (*MeasureFreeBytes)(const std::string& directory) = FreeBytesAtPath;

namespace {

// The run's values.
RunFile Source;   // shown: the full path found for the source, upper case
RunFile Target;   // shown: upper case, with an extension added where none was
unsigned Margin;  // 0 to MaxMargin

// The program heap: the window stack's buffers, the file selector's list.
alignas(16) uint8_t heapArena[64 * 1024];

String UpperCased(StringRef text) {
    String s;
    s.len = text.len;
    for (unsigned i = 0; i < text.len; ++i) s.ch[i] = UpCaseChar(text.ch[i]);
    return s;
}

// The margin answer as a signed whole number after leading blanks, decimal or
// hexadecimal behind "$"; trailing blanks are allowed. Anything else gives 0.
// The result lies in 0..MaxMargin, also for numbers far outside it.
unsigned ParseMargin(StringRef answer) {
    unsigned i = 0;
    while (i < answer.len && answer.ch[i] == ' ') ++i;
    bool negative = false;
    if (i < answer.len && (answer.ch[i] == '-' || answer.ch[i] == '+')) negative = answer.ch[i++] == '-';
    unsigned base = 10;
    if (i < answer.len && answer.ch[i] == '$') {
        base = 16;
        ++i;
    }
    unsigned value = 0, digits = 0;
    for (; i < answer.len; ++i, ++digits) {
        uint8_t c = answer.ch[i];
        unsigned d = HexDigitValue(c);
        if (d >= base) break;
        value = value * base + d;
        if (value > MaxMargin) value = MaxMargin + 1;  // stays above the range, never overflows
    }
    while (i < answer.len && answer.ch[i] == ' ') ++i;
    if (digits == 0 || i < answer.len) return 0;
    if (negative) return 0;
    return value > MaxMargin ? MaxMargin : value;
}

void WriteLine(StringRef text) {
    WriteText(text);
    EndLine();
}

[[noreturn]] void FileError(StringRef kind) { ShowFileError(kind, Source, Target); }

// The directory that holds the target, as a real full path.
std::string TargetDirectory() {
    size_t slash = Target.path.find_last_of('/');
    if (slash == std::string::npos) return CurrentDirectoryPath();
    std::string directory = FullPath(Target.path.substr(0, slash + 1));
    if (directory.size() > 1) directory.pop_back();  // shown without the "/" behind it, but the root
    return directory;
}

// Stops the run when the file system that is to hold the target lacks room
// for it. There are no drive letters: the "drive" is the target's directory.
void CheckFreeSpace() {
    uint8_t attributes = 0;
    int64_t sourceSize = 0;
    if (GetPathInfo(Source.path, attributes, sourceSize) != 0) sourceSize = 0;
    std::string directory = TargetDirectory();
    int64_t free = MeasureFreeBytes(directory);
    int64_t need = sourceSize + SpaceBeyondSource;
    if (free < 0 || free >= need) return;  // a figure that cannot be told stops nothing

    CloseWindow();
    SetTextColour(White);
    SetBackColour(Black);
    MoveCursor(1, 8);
    WriteChar(7);
    WriteText("Auf Laufwerk "_cp);
    WriteName(Utf8ToCp437(directory));
    WriteText(" sind nur "_cp);
    WriteText(FormatGrouped(free));
    WriteLine(" Bytes frei!"_cp);
    WriteText("Brauche jedoch mindestens "_cp);
    WriteText(FormatGrouped(need));
    WriteLine(" Bytes freier Speicherplatz!"_cp);
    ExitProgram(2);
}

// A name from the command line: its bytes whole, and as shown. False when it
// is longer than the 255 characters that a name of the run can hold.
bool ParameterName(int i, std::string& given, String& shown) {
    given = ParamBytes(i);
    shown = ParamStr(i);
    return ShownLength(given) <= 255;
}

// The real path of the target: the directory part as the user named it (the
// exact name first, then a case-insensitive match), and in it the target's
// own name upper-cased, or the file that this name matches apart from case.
std::string TargetPath(const std::string& given) {
    size_t split = given.find_last_of("/\\");
    size_t drive = given.size() >= 2 && given[1] == ':' && isalpha((unsigned char)given[0]) ? 2 : 0;
    size_t ownStart = split == std::string::npos ? drive : split + 1;
    if (ownStart < drive) ownStart = drive;
    std::string directory = ownStart > 0 ? ResolveRealName(given.substr(0, ownStart)) : std::string();
    // Only the own name is looked up in it: a twin directory that happens to
    // hold that name is not the directory named.
    return ResolveNameIn(directory, UpperCasedName(given.substr(ownStart)));
}

void AskNames() {
    int params = ParamCount();
    if (params == 0) {
        WriteLine("Brevikon [InFile] [OutFile]"_cp);
        WriteLine("Pfade und Laufwerke werden unterstützt!"_cp);
        WriteLine("Bitte Quell- und Zieldatei eingeben."_cp);
        EndLine();
    }

    // The name is looked up as the user typed or chose it, so that of two
    // files whose names differ only in case the one named is converted; the
    // screens show it upper-cased.
    std::string given;
    if (params >= 1) {
        bool whole = ParameterName(1, given, Source.shown);
        Source.shown = UpperCased(Source.shown);
        if (!whole) FileError("Quell"_cp);
    } else {
        WriteText("Quelldatei      : "_cp);
        std::string chosen;
        String answer = EditLine(Settings.LastSource, &chosen);
        if (LastKey == KeyEscape) ShowUserAbort();
        given = chosen.empty() ? Cp437ToUtf8(answer) : chosen;
        Source.shown = UpperCased(answer);
    }
    String full;
    std::string path;
    if (Source.shown.len == 0 || !FindFileOnPath(given, true, path, full)) FileError("Quell"_cp);
    Source.shown = UpperCased(full);
    Source.path = path;
    // A device, a pipe or a socket is no document (/dev/zero would never end).
    uint8_t attributes = 0;
    int64_t size = 0;
    if (GetPathInfo(Source.path, attributes, size) != 0 || !(attributes & ArchiveAttribute)) FileError("Quell"_cp);

    if (params == 2) {
        bool whole = ParameterName(2, given, Target.shown);
        if (!whole) {
            Target.shown = UpperCased(Target.shown);
            FileError("Ziel"_cp);
        }
    } else {
        WriteText("Zieldatei [.EXE]: "_cp);
        Target.shown = PromptBaseName(Settings.TargetBase);
        given = Cp437ToUtf8(Target.shown);
    }
    if (Target.shown.len == 0) FileError("Ziel"_cp);
    unsigned dot = 0;
    while (dot < Target.shown.len && Target.shown.ch[dot] != '.') ++dot;
    if (dot == 0 || dot == Target.shown.len) {
        if (Target.shown.len + 4 > 255) {
            Target.shown = UpperCased(Target.shown);
            FileError("Ziel"_cp);
        }
        Target.shown.Append(".exe"_cp);
        given += ".exe";
    }
    Target.shown = UpperCased(Target.shown);
    Target.path = TargetPath(given);

    CheckFreeSpace();
}

void AskMarginAndColours() {
    WriteText("Länge für linken Rand (0..20) : "_cp);
    String answer = PromptField(RemoveSpaces(FormatGroupedShort(Settings.Margin)));
    Margin = ParseMargin(answer);

    WriteText("Farbe für die Schriftfarbe    : "_cp);
    Settings.TextColour = PickColour(Settings.TextColour);
    WriteText("$"_cp);
    WriteText(FormatHex(Settings.TextColour, 2));
    EndLine();
    WriteText("Farbe für die Hilfsanzeige    : "_cp);
    Settings.HelpColour = PickColour(Settings.HelpColour);
}

void ShowSummary() {
    ClearWindow();
    EndLine();
    SetTextColour(White);
    WriteText("Quelldatei       : "_cp);
    WriteName(Source.shown);
    EndLine();
    WriteText("Zieldatei        : "_cp);
    WriteName(Target.shown);
    EndLine();
    WriteText("Rand gewählt     : "_cp);
    WriteNumber((long)Margin);
    EndLine();
    WriteText("Farbe Schrift    : "_cp);
    WriteNumber(Settings.TextColour);
    EndLine();
    WriteText("Farbe Hilfslinie : "_cp);
    WriteNumber(Settings.HelpColour);
    EndLine();
}

void AskOverwrite() {
    if (!FileExistsAtPath(Target.path)) return;
    WriteChar(7);
    WriteText("Die Datei "_cp);
    WriteName(Target.shown);
    WriteText(" existiert schon! Überschreiben "_cp);
    if (AskYesNo() == 'N') FileError(Target.shown);
}

// Gives whether the report tells of a success. The report names the
// characters written as the stand-in, since the progress line that counts
// them goes with the main window.
bool ShowReport(const WriteOutcome& outcome) {
    const TextReading& reading = outcome.reading;
    CloseWindow();
    ShowTitleBanner();
    MoveCursor(1, 8);
    SetTextColour(White);
    SetBackColour(Black);

    uint8_t attributes = 0;
    int64_t size = 0;
    bool success = outcome.failed == WriteStep::Done && GetPathInfo(Target.path, attributes, size) == 0;
    if (success) {
        WriteText("Habe erfolgreich "_cp);
        WriteName(Source.shown);
        WriteText(" zu "_cp);
        WriteName(Target.shown);
        WriteLine(" konvertiert."_cp);
        WriteName(Target.shown);
        WriteText(" ist nun "_cp);
        WriteText(FormatGrouped(size));
        WriteLine(" bytes lang!"_cp);
        if (reading.standIns) {
            WriteText("Ohne Gegenstück in Codepage 437 und als ¿ geschrieben: "_cp);
            WriteText(RemoveSpaces(FormatGrouped((int64_t)reading.standIns)));
            WriteLine(" Zeichen"_cp);
        }
    } else {
        WriteText("Datei "_cp);
        WriteName(Source.shown);
        WriteText(" konnte nicht zu "_cp);
        WriteName(Target.shown);
        WriteLine("umgewandelt werden."_cp);
        // Written in place (its directory allows no new file beside it), the
        // old target could not be kept.
        if (outcome.targetDamaged) WriteLine("Die alte Zieldatei ist dabei beschädigt worden!"_cp);
    }
    WriteLine("Programm Brevikon beendet!"_cp);
    return success;
}

}  // namespace

// The parameters are taken from the process module, in code page 437.
int ConverterRun(int, char**) {
    ToolkitStart(heapArena, sizeof heapArena);
    InstallFaultExitHandler();
    ResetWindows();
    DialogsStart();
    IntegrityCheck();

    FlushKeyboard();
    SetBackColour(LightGrey);
    ClearWindow();
    LoadSettings();
    ShowTitleBanner();

    SetBackColour(Red);
    SetTextColour(Yellow);
    OpenWindow(ProgramName, 3, 6, 77, 22);
    SetTextWindow(6, 8, 75, 20);
    ClearWindow();

    Source = RunFile{};
    Target = RunFile{};
    Margin = 0;
    AskNames();
    AskMarginAndColours();
    ShowSummary();

    SetTextColour(Yellow);
    EndLine();
    AskOverwrite();

    WriteOutcome outcome = WriteSelfListingFile(Source, Target, Margin, Settings.TextColour, Settings.HelpColour);

    // A file that could not be written ends with 1, so that a script can
    // trust the end code; the run still reached its report and keeps the
    // answers.
    bool success = ShowReport(outcome);
    SaveSettings(Source.shown, Source.path, Target.shown, Margin);
    ExitProgram(success ? 0 : 1);
}
