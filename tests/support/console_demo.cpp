#include "tests/support/console_demo.h"

#include "platform/core/timing.h"
#include "platform/core/video_adapter.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"
#include "toolkit/toolkit_startup.h"
#include "toolkit/window_stack.h"

namespace {

uint8_t heapArena[32 * 1024];

// Rows of the page (1-based screen rows) and the colours of its parts.
constexpr int GlyphRow = 3, ColourRow = 13, KeyRow = 16, MouseRow = 22;
constexpr uint8_t LabelColour = 0x0E, TextColour = 0x07, ValueColour = 0x0F;

int32_t motionTotalX = 0, motionTotalY = 0;
uint16_t shownButtons = 0xFFFF;

void Put(int column, int row, uint8_t attribute, StringRef text) {
    PutText((uint8_t)(column - 1), (uint8_t)(row - 1), attribute, text);
}

void PutCode(int column, int row, uint8_t attribute, uint8_t code) {
    String s;
    s.len = 1;
    s.ch[0] = code;
    Put(column, row, attribute, s);
}

// A number right-aligned in a field of the given width.
void PutNumber(int column, int row, uint8_t attribute, long value, int width) {
    String s;
    s.len = (uint8_t)width;
    unsigned long v = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
    int i = width;
    do {
        s.ch[--i] = (uint8_t)('0' + v % 10);
        v /= 10;
    } while (v && i > 0);
    if (value < 0 && i > 0) s.ch[--i] = '-';
    while (i > 0) s.ch[--i] = ' ';
    Put(column, row, attribute, s);
}

int Digits(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// All 256 codes in eight rows of 32, each drawn straight into its cell so
// that the control codes show as glyphs too.
void DrawGlyphs() {
    Put(3, GlyphRow - 1, LabelColour, "Alle 256 Zeichen der Codepage 437:"_cp);
    for (int code = 0; code < 256; ++code) {
        int row = GlyphRow + code / 32, column = 9 + (code % 32) * 2;
        if (code % 32 == 0) PutNumber(3, row, TextColour, code, 3);
        PutCode(column, row, ValueColour, (uint8_t)code);
    }
}

// The 16 foreground colours on black, the 8 background colours, and blinking.
void DrawColours() {
    Put(3, ColourRow - 1, LabelColour, "Farben:"_cp);
    for (int c = 0; c < 16; ++c) PutCode(9 + c * 2, ColourRow, (uint8_t)c, (uint8_t)(c < 10 ? '0' + c : 'A' + c - 10));
    for (int c = 0; c < 8; ++c) Put(43 + c * 3, ColourRow, (uint8_t)(c << 4 | 0x0F), " * "_cp);
    Put(9, ColourRow + 1, 0x8E, "Blinkend"_cp);
    Put(19, ColourRow + 1, 0x1F, "Weiß auf Blau"_cp);
    Put(34, ColourRow + 1, 0x4E, "Gelb auf Rot"_cp);
    Put(48, ColourRow + 1, 0x70, "Schwarz auf Grau"_cp);
}

// The key as the programs read it: its code, and for an extended key 0 and
// the second code. The last keys scroll past in a text window below.
void ShowKey(uint8_t code, int second) {
    Put(11, KeyRow, ValueColour, "        "_cp);
    int column = 11;
    PutNumber(column, KeyRow, ValueColour, code, Digits(code));
    column += Digits(code);
    if (second >= 0) {
        PutNumber(column + 1, KeyRow, ValueColour, second, Digits(second));
        column += 1 + Digits(second);
    }
    Put(column, KeyRow, LabelColour, "]"_cp);

    uint16_t savedMin = WindowMin, savedMax = WindowMax;
    SetTextWindow(4, KeyRow + 1, 30, KeyRow + 4);
    MoveCursor(1, 4);
    CurrentAttribute = TextColour;
    EndLine();
    WriteText("Code "_cp);
    WriteNumber(code);
    if (second >= 0) {
        WriteChar(' ');
        WriteNumber(second);
    }
    WindowMin = savedMin;
    WindowMax = savedMax;
    HideCursor();
}

void ShowMouse(uint16_t buttons) {
    Put(3, MouseRow, LabelColour, "Maus:"_cp);
    if (!MousePresent) {
        Put(9, MouseRow, TextColour, "keine"_cp);
        return;
    }
    Put(9, MouseRow, TextColour, "Bewegung H:"_cp);
    PutNumber(21, MouseRow, ValueColour, motionTotalX, 6);
    Put(28, MouseRow, TextColour, "V:"_cp);
    PutNumber(31, MouseRow, ValueColour, motionTotalY, 6);
    Put(39, MouseRow, TextColour, "Tasten:"_cp);
    PutNumber(47, MouseRow, ValueColour, buttons, 1);
    shownButtons = buttons;
}

// The mouse driver's counters since the last look.
void LookAtMouse() {
    int16_t h, v;
    uint16_t x, y, buttons;
    MouseMotion(h, v);
    MouseState(x, y, buttons);
    if (h || v || buttons != shownButtons) {
        motionTotalX += h;
        motionTotalY += v;
        ShowMouse(buttons);
    }
}

// F5 opens a framed, shadowed window over the page; the next key closes it
// and the page must be back as it was.
constexpr int WindowKey = 63;

void ShowWindow() {
    CurrentAttribute = 0x1F;
    OpenWindow("Fenster"_cp, 20, 7, 60, 15);
    WriteText("Eine Taste schließt das Fenster."_cp);
    if (ReadKey() == 0) ReadKey();
    CloseWindow();
    CurrentAttribute = TextColour;
    HideCursor();
}

}  // namespace

int ConsoleDemo(int, char**) {
    ToolkitStart(heapArena, sizeof heapArena);
    motionTotalX = motionTotalY = 0;
    shownButtons = 0xFFFF;
    CurrentAttribute = TextColour;
    OpenWindow("Brevikon Konsolentest"_cp, 1, 1, 80, 25);
    DrawGlyphs();
    DrawColours();
    Put(3, KeyRow, LabelColour, "Taste: [ ]"_cp);
    ShowMouse(0);
    Put(3, 24, TextColour, "Tasten drücken, Maus bewegen, F5 Fenster - ESC beendet den Test."_cp);
    HideCursor();
    for (;;) {
        if (KeyWaiting()) {
            uint8_t code = ReadKey();
            if (code == 27) break;
            int second = code == 0 ? ReadKey() : -1;
            if (second == WindowKey)
                ShowWindow();
            else
                ShowKey(code, second);
        } else {
            if (MousePresent) LookAtMouse();
            IdlePause(10);
        }
    }
    CloseWindow();
    ShowLineCursor();
    WriteText("Konsolentest beendet."_cp);
    EndLine();
    return 0;
}
