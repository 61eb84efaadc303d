/*
 * Draws the screens that frame a run and ends the run from two of them. The prompts share one
 * routine, which edits a field in place and goes to the abort screen on ESC. Both ending screens
 * start from the title banner, because it resets the text mode and with it whatever was on
 * display, and then leave through ExitProgram with their own end code. The program's name, version
 * and date are empty until the banner has been shown once.
 */
#include "converter/dialogue/converter_screens.h"

#include "dialogs/edit_keys.h"
#include "dialogs/edit_line.h"
#include "platform/files/dos_directories.h"
#include "platform/core/exit_path.h"
#include "platform/core/key_codes.h"
#include "platform/core/pc_colours.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"
#include "toolkit/window_stack.h"

CountedString<15> ProgramName;
CountedString<7> ProgramVersion;
CountedString<8> ProgramDate;

namespace {

// The text area's bottom row, where the prompt fields show their keys.
constexpr int KeyHintRow = 13;
constexpr int TextAreaWidth = 70;

// Colour and cursor are saved first, since the key hints overwrite both and the field must open
// where the caller left the cursor.
String Prompt(StringRef text, bool baseName) {
    uint8_t attribute = CurrentAttribute;
    int column = CursorColumn();
    int row = CursorRow();

    SetTextColour(White);
    MoveCursor(1, KeyHintRow);
    WriteText("Tasten: ESC, Crtl-Y, ◄ ►, Insert, Delete, Backspace und Enter"_cp);

    // The width depends on the start: a field at column 20 gets 70 - 20 = 50 characters, columns
    // 20 to 69.
    uint8_t maxLength = (uint8_t)(baseName ? 8 : TextAreaWidth - column);
    String answer = EditField(text, maxLength, (uint8_t)column, (uint8_t)row);
    CurrentAttribute = attribute;
    // ShowUserAbort does not return, so an abandoned answer never reaches the caller.
    if (LastKey == KeyEscape) ShowUserAbort();

    // The row is cleared from the field's start before the answer is rewritten, so no remains of a
    // longer text stay behind a shorter one.
    MoveCursor(column, row);
    ClearToEndOfRow();
    SetTextColour(White);
    WriteName(answer);
    EndLine();
    CurrentAttribute = attribute;
    return answer;
}

}  // namespace

void ShowTitleBanner() {
    SetColourTextMode();
    ProgramVersion.Assign("v2.0b"_cp);
    // This text fills the field's 8 characters exactly; a longer one needs a larger capacity here
    // and in the header.
    ProgramDate.Assign("1.3.1991"_cp);
    ProgramName.Assign("Redarudire"_cp);

    SetBackColour(Blue);
    SetTextColour(White);
    ClearBlock(1, 1, 80, 4);
    DrawBox(1, 1, 80, 4);

    SetTextColour(Yellow);
    String title;
    title.len = 0;
    title.Append(ProgramName);
    title.Append(", "_cp);
    title.Append(ProgramVersion);
    title.Append(", (w) "_cp);
    title.Append(ProgramDate);
    WriteCentred(2, title);
    WriteCentred(3, "Wandelt Textdateien in selbstlistende EXE-Dateien."_cp);
}

String PromptField(StringRef text) { return Prompt(text, false); }
String PromptBaseName(StringRef text) { return Prompt(text, true); }

void ShowFileError(StringRef kind, const RunFile& source, const RunFile& target) {
    CloseWindow();
    ShowTitleBanner();
    MoveCursor(1, 7);
    CurrentAttribute = ColourAttribute(White, Black);
    EndLine();
    AlarmBeep();
    WriteText("Es trat ein Fehler bei der Bearbeitung der "_cp);
    WriteName(kind);
    WriteText("-Datei auf!"_cp);
    EndLine();
    WriteText("Falscher Dateiname oder Datei konnte nicht geöffnet werden!"_cp);
    EndLine();
    // Each name is shown only if its path exists, so a file that is missing or not yet chosen gets
    // no line.
    if (FileExistsAtPath(source.path)) {
        WriteText("Quelldatei   : "_cp);
        WriteName(source.shown);
        EndLine();
    }
    if (FileExistsAtPath(target.path)) {
        WriteText("Zieldatei    : "_cp);
        WriteName(target.shown);
        EndLine();
    }
    ExitProgram(1);
}

void ShowUserAbort() {
    ShowTitleBanner();
    // The banner leaves yellow on blue; the closing message goes out in the start attribute
    // instead.
    CurrentAttribute = StartAttribute();
    MoveCursor(1, 8);
    WriteText("Redarudire: Vom Benutzer abgebrochen."_cp);
    EndLine();
    ExitProgram(2);
}
