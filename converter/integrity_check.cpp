/*
 * Recomputes the checksum of the running program's file at start and either returns silently or
 * shows a warning and ends the program with code 3.
 */
#include "converter/integrity_check.h"

#include "converter/integrity_seal.h"
#include "platform/exit_path.h"
#include "platform/pc_colours.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"

const char* IntegrityImagePath = "/proc/self/exe";

namespace {
constexpr int IntegrityEndCode = 3;
}

void IntegrityCheck() {
    // A file that cannot be opened or read to its end counts as unsealed too, so it also leads to
    // the warning.
    if (seal::FileIsSealed(IntegrityImagePath)) return;

    // The message starts at the top so that it stays above the prompt.
    SetColourTextMode();
    SetTextColour(White);
    SetBackColour(Black);
    WriteChar(7);
    WriteText("Warnung: Die Programmdatei von Brevikon ist beschädigt oder verändert!"_cp);
    EndLine();
    WriteText("Aus Sicherheitsgründen wird das Programm nicht ausgeführt."_cp);
    EndLine();
    WriteText("Bitte eine unveränderte Kopie von Brevikon verwenden."_cp);
    EndLine();
    ExitProgram(IntegrityEndCode);
}
