/*
 * Shows a numbered operator error in a small box, sounds three tones and closes the box without
 * asking for a key. ShowOperatorError holds up its caller for that whole time and gives back the
 * text attribute it found. OperatorErrorText picks the German message, and Sound plays one tone of
 * the alarm.
 */
#include "dialogs/operator_error.h"

#include "platform/core/pc_colours.h"
#include "platform/core/timing.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "toolkit/screen_utils.h"
#include "toolkit/window_stack.h"

namespace {

StringRef OperatorErrorText(int16_t code) {
    switch (code) {
        case 1: return "Falsche Zahleneingabe!"_cp;
        case 2: return "Datei existiert nicht!"_cp;
        case 3: return "Dateizugriff wurde verweigert!"_cp;
        case 4: return "Ungültige Taste!"_cp;
        case 5: return "Datei konnte nicht geöffnet werden!"_cp;
        case 6: return "Drucker ist nicht bereit!"_cp;
        case 7: return "Falscher/ungültiger Dateiname !"_cp;
        case 8: return "Zugriff auf Bootsektor wurde verweigert!"_cp;
        case 9: return "Laufwerk hat zuwenig Speicherplatz!"_cp;
        case 10: return "Ungültiges Verzeichnis ausgewählt!"_cp;
        case 11: return "Zuwenig Speicherplatz um Anwendung auszuführen!"_cp;
        case 12: return "Kann ausgewähltes Laufwerk nicht ansprechen!"_cp;
        case 13: return "Ungültiges Passwort!"_cp;
        case 14: return "Speichermedium ist schreibgeschützt!"_cp;
        case 15: return "Datei konnte nicht geschlossen werden!"_cp;
        // Any number outside 1 to 15, zero and negatives included, ends here, so the box is never
        // without a message.
        default: return "Unbekannter Bedienerfehler"_cp;
    }
}

// Does not switch the speaker off: the next call only changes the pitch, so the caller needs
// Silence after its last tone.
void Sound(unsigned hz, unsigned ms) {
    Tone(hz);
    Pause(ms);
}

}  // namespace

void ShowOperatorError(int16_t code) {
    // Taken before the box sets yellow on magenta and put back only after CloseWindow, so the
    // caller goes on writing in its own colours.
    uint8_t attribute = CurrentAttribute;
    OpenWindow("Programm-/Bedienerfehler !"_cp, 5, 13, 75, 15);
    SetTextColour(Yellow);
    SetBackColour(Magenta);
    ClearWindow();
    HideCursor();
    WriteCentred(14, OperatorErrorText(code));

    Sound(800, 390);
    Sound(500, 290);
    Sound(800, 390);
    Silence();
    // The tones ask for 390 + 290 + 390 = 1070 ms; with this pause the box stands for about 4570
    // ms.
    Pause(3500);

    FlushKeyboard();
    ShowLineCursor();
    CloseWindow();
    CurrentAttribute = attribute;
}
