/*
 * Writes two fixed texts: one in a window that stays until a key comes, the other straight to the
 * console without a window.
 */
#include "viewer/help.h"

#include "platform/core/pc_colours.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "toolkit/screen_utils.h"
#include "toolkit/window_stack.h"

void ShowHelp() {
    SetTextColour(White);
    SetBackColour(Blue);
    OpenWindow("Pagivor"_cp, 11, 4, 69, 18);
    WriteCentred(6, "----- Kleine Hilfestellung -----"_cp);
    WriteCentred(18, "Bitte eine Taste drücken"_cp);
    SetTextColour(Yellow);
    MoveCursor(1, 4);
    // CR LF moves the cursor to the start of the next row of the window.
    WriteText(
        "   Cursortasten, Maus :    Zeilenweise blättern\r\n"
        "   PgDn, PgUp         :    Seitenweise blättern\r\n"
        "   Home, End          :    Anfang, Ende\r\n"
        "   ESC, re. Maustaste :    Verlassen\r\n"_cp);
    // Continues where the four lines above left the cursor: they began on row 4, so F1 stands on
    // row 8.
    WriteText(
        "   F1                 :    Hilfestellung\r\n"
        "   F7                 :    Suchen\r\n"
        "   F8                 :    Suche wiederholen\r\n"_cp);
    // The key is dropped here and DisplayLoop still holds F1, so ESC closes the help without
    // ending the run.
    WaitKey();
    CloseWindow();
}

void ShowParameterNotice() {
    // The leading line breaks keep the box clear of a line already begun.
    WriteText(
        "\r\n\r\n"
        "╒══════════════════════════════════════╕\r\n"
        "│  Datei wurde mit BREVIKON erstellt.  │\r\n"
        "│  Bitte ohne Parameter starten        │\r\n"
        "╘══════════════════════════════════════╛\r\n"
        "\r\n"_cp);
}
