#include "toolkit/input_helpers.h"

#include "toolkit/console.h"
#include "platform/core/key_codes.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/timing.h"
#include "platform/core/video_adapter.h"
#include "toolkit/window_stack.h"

bool MousePresent = false;
bool MouseArrowKey = false;
int16_t MouseMotionX = 0, MouseMotionY = 0;

namespace {

MouseRegisters Registers;

// One driver call; without a driver every register reads back 0. Inlined
// into each call, where the service is known and the emulated driver's
// other services fall away (aarch64 some 100 bytes less).
__attribute__((always_inline)) inline void CallDriver(uint16_t service, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Registers = MouseRegisters{service, bx, cx, dx};
    if (MousePresent)
        MouseInterrupt(Registers);
    else
        Registers = MouseRegisters{0, 0, 0, 0};
}

}  // namespace

void DetectMouse() { MousePresent = MouseDriverInstalled(); }

void InitMouse() {
    MouseArrowKey = false;
    MouseMotionX = MouseMotionY = 0;
    if (!MousePresent) return;
    MouseMoveTo(312, 80);
    MouseHorizontalRange(8, 624);
    MouseVerticalRange(8, 192);
    MouseDoubleSpeed(2048);
    MouseSpeedRatio(512, 256);
}

void MouseState(uint16_t& x, uint16_t& y, uint16_t& buttons) {
    CallDriver(MouseServiceState);
    x = Registers.cx;
    y = Registers.dx;
    buttons = Registers.bx;
}

void MouseMoveTo(uint16_t x, uint16_t y) { CallDriver(MouseServiceMoveTo, 0, x, y); }

uint16_t MouseButtonPress(uint16_t button, uint16_t& count, uint16_t& x, uint16_t& y) {
    CallDriver(MouseServiceButtonPress, button);
    count = Registers.bx;
    x = Registers.cx;
    y = Registers.dx;
    return Registers.ax;
}

void MouseHorizontalRange(uint16_t min, uint16_t max) { CallDriver(MouseServiceHorizontalRange, 0, min, max); }
void MouseVerticalRange(uint16_t min, uint16_t max) { CallDriver(MouseServiceVerticalRange, 0, min, max); }

void MouseMotion(int16_t& horizontal, int16_t& vertical) {
    CallDriver(MouseServiceMotion);
    horizontal = (int16_t)Registers.cx;
    vertical = (int16_t)Registers.dx;
}

void MouseSpeedRatio(uint16_t horizontal, uint16_t vertical) {
    if (horizontal - 1u < 32767u && vertical - 1u < 32767u) CallDriver(MouseServiceSpeedRatio, 0, horizontal, vertical);
}

void MouseDoubleSpeed(uint16_t threshold) { CallDriver(MouseServiceDoubleSpeed, 0, 0, threshold); }

uint8_t ReadKeyOrMouse() { return ReadKeyOrMouseAfter(100); }

// With a mouse, the mouse is looked at before a waiting key: a gesture seen at
// that moment wins and the key stays for the next call. Later assignments win,
// so vertical motion beats horizontal motion and any motion beats a button.
uint8_t ReadKeyOrMouseAfter(unsigned gesturePauseMs) {
    uint8_t key = KeyBlank;
    MouseArrowKey = false;
    if (MousePresent) {
        // The driver's state and button press services are called directly:
        // only their button words count here.
        do {
            // The poll's millisecond passes only while nothing waits: a key
            // that waits (a held-back second key code too, which the backend
            // cannot see) is taken at once, so that a paste or key repeat
            // costs no time per key.
            if (!KeyWaiting()) IdlePause(1);
            MouseMotion(MouseMotionX, MouseMotionY);
            CallDriver(MouseServiceState);
        } while (Registers.bx == 0 && !KeyWaiting() && MouseMotionX == 0 && MouseMotionY == 0);
        CallDriver(MouseServiceButtonPress, 0xFFFF);
        uint16_t down = Registers.ax;  // the buttons now down
        if (down & MouseLeftButton) key = KeyEnter;
        if (down & MouseRightButton) key = KeyEscape;
        if (MouseMotionX < 0) key = KeyLeft;
        if (MouseMotionX > 0) key = KeyRight;
        if (MouseMotionY < 0) key = KeyUp;
        if (MouseMotionY > 0) key = KeyDown;
        MouseArrowKey = MouseMotionX != 0 || MouseMotionY != 0;  // the key is an arrow
    }
    if (key == KeyBlank) return ReadKey();
    Pause(gesturePauseMs);
    return key;
}

// The keyboard is looked at first: that collects what input has arrived,
// mouse motion included. Without a driver the motion reads as none.
bool InputPending() {
    bool key = KeyWaiting();
    MouseMotion(MouseMotionX, MouseMotionY);
    return key || MouseMotionX != 0 || MouseMotionY != 0;
}

// Type-ahead is swallowed: the last code read counts.
uint8_t WaitKey() {
    uint8_t key;
    do {
        HideCursor();
        key = ReadKeyOrMouse();
    } while (InputPending());
    ShowLineCursor();
    return key;
}

void FlushKeyboard() {
    while (KeyWaiting()) ReadKey();
}

// Two rows below the page: row 27 of the 25-row page.
void HideCursor() { BiosSetCursorPosition((uint8_t)(ScreenHeight + 1), 1); }

void ShowBlockCursor() {
    if (IsMonochrome)
        BiosSetCursorShape(1, 13);
    else
        BiosSetCursorShape(0, 7);
}

void ShowLineCursor() {
    if (IsMonochrome)
        BiosSetCursorShape(12, 13);
    else
        BiosSetCursorShape(6, 7);
}
