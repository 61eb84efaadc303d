#include "help.h"

#include "platform/counted_string.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "toolkit/screen_utils.h"
#include "toolkit/window_stack.h"

namespace {

constexpr StringRef HelpLines[] = {
    "   Cursortasten, Maus :    Zeilenweise blättern"_cp,
    "   PgDn, PgUp         :    Seitenweise blättern"_cp,
    "   Home, End          :    Anfang, Ende"_cp,
    "   ESC, re. Maustaste :    Verlassen"_cp,
    "   F1                 :    Hilfestellung"_cp,
    "   F7                 :    Suchen"_cp,
    "   F8                 :    Suche wiederholen"_cp,
};

constexpr StringRef NoticeLines[] = {
    ""_cp,
    ""_cp,
    "╒══════════════════════════════════════╕"_cp,
    "│  Datei wurde mit BREVIKON erstellt.  │"_cp,
    "│  Bitte ohne Parameter starten        │"_cp,
    "╘══════════════════════════════════════╛"_cp,
    ""_cp,
};

}  // namespace

void ShowHelp() {
    SetTextColour(15);
    SetBackColour(1);
    OpenWindow("Pagivor"_cp, 11, 4, 69, 18);
    WriteCentred(6, "----- Kleine Hilfestellung -----"_cp);
    WriteCentred(18, "Bitte eine Taste drücken"_cp);
    SetTextColour(14);
    MoveCursor(1, 4);
    for (StringRef line : HelpLines) {
        WriteText(line);
        EndLine();
    }
    WaitKey();
    CloseWindow();
}

void ShowParameterNotice() {
    for (StringRef line : NoticeLines) {
        WriteText(line);
        WriteChar(13);
        WriteChar(10);
    }
}
