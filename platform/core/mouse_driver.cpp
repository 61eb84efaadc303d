#include "platform/core/mouse_driver.h"

namespace {
bool installed = false;
// Per axis, horizontal then vertical, in driver units.
int16_t motion[2];           // since the last 0Bh call
int position[2];             // of the pointer
int low[2], high[2];         // the range the pointer keeps to
int lastCell[2];             // the last reported cell, -1 before the first
uint8_t buttons = 0;
// Buttons pressed since the program last asked for the state (03h, low
// nibble) and for press information (05h, high nibble): a press and its
// release can arrive in one read (a touchpad tap, a click over ssh), and the
// click must still be seen.
uint8_t latched = 0;
uint16_t pressCount[3], pressX[3], pressY[3];

int16_t Saturate(int v) { return (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }
// One copy for every service that keeps the pointer in its range: the
// packed images are smaller than with one in each.
__attribute__((noinline)) int Clamp(int v, int axis) { return v < low[axis] ? low[axis] : v > high[axis] ? high[axis] : v; }
}  // namespace

bool MouseDriverInstalled() { return installed; }

void MouseDriverStart(bool isInstalled) {
    installed = isInstalled;
    for (int a = 0; a < 2; ++a) {
        motion[a] = 0;
        position[a] = low[a] = 0;
        lastCell[a] = -1;
    }
    high[0] = 639;
    high[1] = 199;
    buttons = latched = 0;
    for (int i = 0; i < 3; ++i) pressCount[i] = pressX[i] = pressY[i] = 0;
}

void MouseInterrupt(MouseRegisters& r) {
    if (!installed) return;
    switch (r.ax) {
        case MouseServiceState:
            r.bx = buttons | (latched & 15);
            latched &= 0xF0;
            r.cx = (uint16_t)position[0];
            r.dx = (uint16_t)position[1];
            break;
        case MouseServiceMoveTo:
            position[0] = Clamp((int16_t)r.cx, 0);
            position[1] = Clamp((int16_t)r.dx, 1);
            break;
        case MouseServiceButtonPress: {
            unsigned b = r.bx;
            r.ax = buttons | latched >> 4;
            latched &= 15;
            if (b < 3) {
                r.bx = pressCount[b];
                r.cx = pressX[b];
                r.dx = pressY[b];
                pressCount[b] = 0;
            } else {
                r.bx = r.cx = r.dx = 0;
            }
            break;
        }
        case MouseServiceHorizontalRange:
        case MouseServiceVerticalRange: {
            int a = r.ax - MouseServiceHorizontalRange;
            low[a] = (int16_t)r.cx;
            high[a] = (int16_t)r.dx;
            position[a] = Clamp(position[a], a);
            break;
        }
        case MouseServiceMotion:  // then count from zero
            r.cx = (uint16_t)motion[0];
            r.dx = (uint16_t)motion[1];
            motion[0] = motion[1] = 0;
            break;
        case MouseServiceSpeedRatio:   // kept by a real driver, no effect here
        case MouseServiceDoubleSpeed:  // likewise
            break;
        default:
            break;
    }
}

void MouseAddMotion(int horizontal, int vertical) {
    int units[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        motion[a] = Saturate(motion[a] + units[a]);
        position[a] = Clamp(position[a] + units[a], a);
    }
}

void MouseMovedToCell(int column, int row) {
    if (lastCell[0] >= 0) MouseAddMotion((column - lastCell[0]) * MouseUnitsPerCell, (row - lastCell[1]) * MouseUnitsPerCell);
    lastCell[0] = column;
    lastCell[1] = row;
}

void MouseSetButtons(uint8_t now) {
    uint8_t pressed = now & ~buttons;
    for (int b = 0; b < 3; ++b) {
        if (pressed & (1 << b)) {
            ++pressCount[b];
            pressX[b] = (uint16_t)position[0];
            pressY[b] = (uint16_t)position[1];
        }
    }
    latched |= pressed * 0x11;
    buttons = now;
}

bool MouseHasActivity() { return installed && (motion[0] || motion[1] || (buttons | (latched & 15))); }

bool MouseMotionWaits() { return motion[0] || motion[1]; }
