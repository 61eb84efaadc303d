/*
 * Leads the user through one conversion, from the start of the toolkit to the end of the program.
 * ConverterRun calls the steps in a fixed order: names, margin and colours, summary, overwrite
 * question, writing, report, saving of the settings. The steps hand their results on through
 * SourceName, TargetName, Margin and Settings rather than through return values, so each relies on
 * those before it. A refused name or a lack of disk space leaves this path early through an error
 * screen or ExitProgram.
 */
#include "converter/converter_run.h"

#include "converter/converter_screens.h"
#include "converter/integrity_check.h"
#include "converter/self_listing_file.h"
#include "converter/settings_file.h"
#include "dialogs/colour_picker.h"
#include "dialogs/dialogs_startup.h"
#include "dialogs/edit_line.h"
#include "dialogs/path_lookup.h"
#include "faults/fault_handler.h"
#include "platform/dos_directories.h"
#include "platform/exit_path.h"
#include "platform/process.h"
#include "toolkit/console.h"
#include "toolkit/file_exists.h"
#include "toolkit/input_helpers.h"
#include "toolkit/screen_utils.h"
#include "toolkit/string_utils.h"
#include "toolkit/toolkit_startup.h"
#include "toolkit/window_stack.h"

String SourceName;
String TargetName;
int16_t Margin;
// Called through a pointer, so that another measurement can be put in its place. A negative result
// means that the figure is unknown.
int64_t (*MeasureFreeBytes)(StringRef directory) = FreeBytes;

namespace {

// The program heap: the window stack's buffers, the file selector's list.
alignas(16) uint8_t heapArena[64 * 1024];

// Room that the written file needs beyond the size of its source.
constexpr int64_t SpaceBeyondSource = 17000;
constexpr uint8_t MaxMargin = 20;

// Works byte by byte on the counted string, so the result has the same length as the text given.
String UpperCased(StringRef text) {
    String s;
    s.len = text.len;
    for (unsigned i = 0; i < text.len; ++i) s.ch[i] = UpCaseChar(text.ch[i]);
    return s;
}

// The margin answer as a signed whole number after leading blanks, decimal or
// hexadecimal behind "$"; trailing blanks are allowed. Anything else gives 0.
// The result lies in 0..20, also for numbers far outside it.
int16_t ParseMargin(StringRef answer) {
    unsigned i = 0;
    while (i < answer.len && answer.ch[i] == ' ') ++i;
    bool negative = false;
    // Either sign is stepped over, but only "-" sets the flag. The sign stands before the "$", so
    // "-$5" is read as a number and "$-5" is not.
    if (i < answer.len && (answer.ch[i] == '-' || answer.ch[i] == '+')) negative = answer.ch[i++] == '-';
    unsigned base = 10;
    if (i < answer.len && answer.ch[i] == '$') {
        base = 16;
        ++i;
    }
    unsigned value = 0, digits = 0;
    for (; i < answer.len; ++i, ++digits) {
        uint8_t c = answer.ch[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            break;
        // For "250" the value goes 2, then 25 held at 21, then 210 held at 21 again, and the
        // result is 20. Reading goes on after the limit is passed, so that wrong characters
        // further back are still found.
        value = value * base + d;
        if (value > MaxMargin) value = MaxMargin + 1;  // stays above the range, never overflows
    }
    while (i < answer.len && answer.ch[i] == ' ') ++i;
    // The whole answer has to be used up: "12x" and "1 2" give 0, not 12 or 1.
    if (digits == 0 || i < answer.len) return 0;
    // A negative number lies below the range and so takes its lower end.
    if (negative) return 0;
    return (int16_t)(value > MaxMargin ? MaxMargin : value);
}

void WriteLine(StringRef text) {
    WriteText(text);
    EndLine();
}

// Stops the run when the drive of the source lacks room for the written file.
// There are no drive letters: every full name lies on the current drive,
// whose current directory is the program's current directory.
void CheckFreeSpace() {
    DirectorySearch search;
    // A source that the search does not find counts as empty, which leaves the fixed reserve as
    // the need.
    int64_t sourceSize = FindFirst(SourceName, AnyFileAttribute, search) == 0 ? search.found.size : 0;
    String directory = CurrentDirectory();
    int64_t free = MeasureFreeBytes(directory);
    // A source of 100000 bytes needs 117000; exactly that much free space is enough.
    int64_t need = sourceSize + SpaceBeyondSource;
    if (free < 0 || free >= need) return;  // a figure that cannot be told stops nothing

    CloseWindow();
    SetTextColour(15);
    SetBackColour(0);
    MoveCursor(1, 8);
    WriteChar(7);
    WriteText("Auf Laufwerk "_cp);
    WriteText(directory);
    WriteText(" sind nur "_cp);
    WriteText(FormatGrouped(free));
    WriteLine(" Bytes frei!"_cp);
    WriteText("Brauche jedoch mindestens "_cp);
    WriteText(FormatGrouped(need));
    WriteLine(" Bytes freier Speicherplatz!"_cp);
    // End code 2 tells a lack of space apart from the 0 at the end of ConverterRun.
    ExitProgram(2);
}

// Names come from the command line where given, otherwise from prompts preset with the saved
// settings. The source is settled completely before the target is looked at.
void AskNames() {
    int params = ParamCount();
    if (params == 0) {
        WriteLine("Brevikon [InFile] [OutFile]"_cp);
        WriteLine("Pfade und Laufwerke werden unterstützt!"_cp);
        WriteLine("Bitte Quell- und Zieldatei eingeben."_cp);
        EndLine();
    }

    if (params >= 1) {
        SourceName = ParamStr(1);
    } else {
        WriteText("Quelldatei      : "_cp);
        SourceName = EditLine(Settings.LastSource);
        // LastKey belongs to the latest input, so it has to be tested before anything else reads a
        // key. 27 is Escape.
        if (LastKey == 27) ShowUserAbort();
    }
    SourceName = UpperCased(SourceName);
    // The empty name is tested first, so that no search is made for it.
    if (SourceName.len == 0 || !FindOnPath(SourceName, SourceName)) ShowFileError("Quell"_cp);

    // Needs the final SourceName for the size of the file, and comes before the target prompt so
    // that a lack of space ends the run without a further question.
    CheckFreeSpace();

    // Exactly two parameters are required here; with any other number the target is asked for.
    if (params == 2) {
        TargetName = ParamStr(2);
    } else {
        WriteText("Zieldatei [.EXE]: "_cp);
        TargetName = PromptBaseName(Settings.TargetBase);
    }
    if (TargetName.len == 0) ShowFileError("Ziel"_cp);
    // Looks for the first dot. A name without one, or with one at its very start, gets the
    // extension: "out" becomes "OUT.EXE", while "out.com" only becomes "OUT.COM". Upper-casing
    // comes last so that it covers the added part too.
    unsigned dot = 0;
    while (dot < TargetName.len && TargetName.ch[dot] != '.') ++dot;
    if (dot == 0 || dot == TargetName.len) TargetName.Append(".exe"_cp);
    TargetName = UpperCased(TargetName);
}

// The margin goes into Margin, whereas the chosen colours replace those in Settings, from where
// the summary and the writer take them.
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

// Shows the values as the writer will get them, the target with its extension. It leaves the text
// colour at 15, so ConverterRun sets its own again afterwards.
void ShowSummary() {
    ClearWindow();
    EndLine();
    SetTextColour(15);
    WriteText("Quelldatei       : "_cp);
    WriteLine(SourceName);
    WriteText("Zieldatei        : "_cp);
    WriteLine(TargetName);
    WriteText("Rand gewählt     : "_cp);
    WriteNumber(Margin);
    EndLine();
    WriteText("Farbe Schrift    : "_cp);
    WriteNumber(Settings.TextColour);
    EndLine();
    WriteText("Farbe Hilfslinie : "_cp);
    WriteNumber(Settings.HelpColour);
    EndLine();
}

void AskOverwrite() {
    if (!FileExists(TargetName)) return;
    WriteChar(7);
    WriteText("Die Datei "_cp);
    WriteText(TargetName);
    WriteText(" existiert schon! Überschreiben "_cp);
    // ShowFileError must not return here, since ConverterRun writes the target straight after this
    // question.
    if (AskYesNo() == 'N') ShowFileError(TargetName);
}

// The report names the characters written as the stand-in, since the
// progress line that counts them goes with the main window.
void ShowReport(bool written, const TextReading& reading) {
    CloseWindow();
    ShowTitleBanner();
    MoveCursor(1, 8);
    SetTextColour(15);
    SetBackColour(0);

    DirectorySearch search;
    // Success needs both the writer's word and a target that can be found afterwards; the size
    // shown comes from that search.
    if (written && FindFirst(TargetName, AnyFileAttribute, search) == 0) {
        WriteText("Habe erfolgreich "_cp);
        WriteText(SourceName);
        WriteText(" zu "_cp);
        WriteText(TargetName);
        WriteLine(" konvertiert."_cp);
        WriteText(TargetName);
        WriteText(" ist nun "_cp);
        WriteText(FormatGrouped(search.found.size));
        WriteLine(" bytes lang!"_cp);
        if (reading.standIns) {
            WriteText("Ohne Gegenstück in Codepage 437 und als ¿ geschrieben: "_cp);
            WriteText(RemoveSpaces(FormatGrouped((int64_t)reading.standIns)));
            WriteLine(" Zeichen"_cp);
        }
    } else {
        WriteText("Datei "_cp);
        WriteText(SourceName);
        WriteText(" konnte nicht zu "_cp);
        WriteText(TargetName);
        WriteLine("umgewandelt werden."_cp);
    }
    WriteLine("Programm Brevikon beendet!"_cp);
}

}  // namespace

// The parameters are taken from the process module, in code page 437.
int ConverterRun(int, char**) {
    // The toolkit gets the heap before ResetWindows and OpenWindow, because the window stack takes
    // its buffers from it.
    ToolkitStart(heapArena, sizeof heapArena);
    InstallFaultExitHandler();
    ResetWindows();
    DialogsStart();
    IntegrityCheck();

    FlushKeyboard();
    SetBackColour(7);
    ClearWindow();
    // Has to come before the questions, whose presets are taken from Settings.
    LoadSettings();
    ShowTitleBanner();

    SetBackColour(4);
    SetTextColour(14);
    OpenWindow(ProgramName, 3, 6, 77, 22);
    // The text area lies inside the window, columns 6 to 75 within 3 to 77 and rows 8 to 20 within
    // 6 to 22, so that text and ClearWindow leave the border alone.
    SetTextWindow(6, 8, 75, 20);
    ClearWindow();

    SourceName.len = 0;
    TargetName.len = 0;
    Margin = 0;
    AskNames();
    AskMarginAndColours();
    ShowSummary();

    SetTextColour(14);
    // The writer takes the margin as text, so a margin of 4 becomes four blanks; ParseMargin keeps
    // it to 20 at most.
    String marginString;
    marginString.len = 0;
    for (int i = 0; i < Margin; ++i) marginString.Append(' ');
    EndLine();
    AskOverwrite();

    TextReading reading;
    bool written = WriteSelfListingFile(SourceName, TargetName, marginString, Settings.TextColour, Settings.HelpColour,
                                        TextEncoding::Detect, &reading);

    ShowReport(written, reading);
    // Runs after a failed conversion as well, so the answers are kept for the next start.
    SaveSettings();
    // Must not return, as no return value follows.
    ExitProgram(0);
}
