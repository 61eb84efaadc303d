/*
 * Shows the page anew on each pass, waits for one key or mouse gesture and turns it into a scroll,
 * jump, search or help call, whose effect the next pass shows.
 */
#include "viewer/display_loop.h"

#include "viewer/help.h"
#include "viewer/navigation.h"
#include "viewer/page_layout.h"
#include "platform/core/exit_path.h"
#include "platform/core/key_codes.h"
#include "platform/core/timing.h"
#include "viewer/search.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"

uint8_t ReadKeyOrMouseFast() { return ReadKeyOrMouseAfter(1); }

void DisplayLoop() {
    uint8_t key;
    do {
        FitPageToTerminal();
        ShowPage();
        HideCursor();
        key = ReadKeyOrMouseFast();
        if (key != 0 && !MouseArrowKey) {
            // An ordinary key or a mouse button: only the tone (ESC then ends the loop).
            Tone(220);
            Pause(50);
            Silence();
            // In a do-while this jumps to the condition, not to the top, so an ESC is still
            // tested.
            continue;
        }
        // A 0 announces an extended key, whose code comes next; a mouse arrow already holds its
        // code and must not read again.
        if (key == 0) key = ReadKey();
        switch (key) {
            case KeyF1: ShowHelp(); break;
            case KeyF7: SearchPrompt(); break;
            case KeyF8: SearchAgain(); break;
            case KeyHome: GoHome(); break;
            case KeyUp: ScrollUp(1); break;
            case KeyPgUp: ScrollUp(PageStep()); break;
            case KeyEnd: GoEnd(); break;
            case KeyDown: ScrollDown(1); break;
            case KeyPgDn: ScrollDown(PageStep()); break;
        }
    } while (key != KeyEscape);  // the extended key 27 (Alt+]) ends the run too
}

void EndRun(const ScreenSnapshot& start) {
    SetColourTextMode();
    ShowLineCursor();
    RestoreScreen(start);
    ExitProgram(0);
}
