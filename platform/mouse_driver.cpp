/*
 * Keeps one pointer state that the backend's reports change and MouseInterrupt reads or adjusts
 * for the program. A move feeds two records: a position held inside the current ranges, and motion
 * counters that go on counting at a range's edge and restart once read. MouseDriverStart resets
 * all of it, so it belongs before the first report.
 */
#include "mouse_driver.h"

namespace {
bool installed = false;
int16_t motionX = 0, motionY = 0;      // units since the last 0Bh call
int x = 0, y = 0;                      // pointer position in driver units
int minX = 0, maxX = 639, minY = 0, maxY = 199;
// -1 until a first cell is reported, which then only sets the base for later moves.
int lastColumn = -1, lastRow = -1;     // last reported cell
uint8_t buttons = 0;
uint16_t pressCount[3] = {0, 0, 0};
uint16_t pressX[3] = {0, 0, 0}, pressY[3] = {0, 0, 0};

// Stops a counter at its limit instead of wrapping: 32760 + 16 gives 32767, not a negative count.
int16_t Saturate(int v) { return (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

bool MouseDriverInstalled() { return installed; }

void MouseDriverStart(bool isInstalled) {
    installed = isInstalled;
    motionX = motionY = 0;
    x = y = 0;
    minX = 0, maxX = 639, minY = 0, maxY = 199;
    lastColumn = lastRow = -1;
    buttons = 0;
    for (int i = 0; i < 3; ++i) pressCount[i] = pressX[i] = pressY[i] = 0;
}

void MouseInterrupt(MouseRegisters& r) {
    if (!installed) return;
    switch (r.ax) {
        case MouseServiceState:
            r.bx = buttons;
            r.cx = (uint16_t)x;
            r.dx = (uint16_t)y;
            break;
        case MouseServiceMoveTo:
            // Read as signed, so 0xFFFF is -1 and lands on minX, not on maxX.
            x = Clamp((int16_t)r.cx, minX, maxX);
            y = Clamp((int16_t)r.dx, minY, maxY);
            break;
        case MouseServiceButtonPress: {
            // Taken before BX is overwritten with the count.
            unsigned b = r.bx;
            r.ax = buttons;
            if (b < 3) {
                r.bx = pressCount[b];
                r.cx = pressX[b];
                r.dx = pressY[b];
                // Only the count restarts; the place of the last press stays readable.
                pressCount[b] = 0;
            } else {
                r.bx = r.cx = r.dx = 0;
            }
            break;
        }
        case MouseServiceHorizontalRange:
            minX = (int16_t)r.cx;
            maxX = (int16_t)r.dx;
            x = Clamp(x, minX, maxX);
            break;
        case MouseServiceVerticalRange:
            minY = (int16_t)r.cx;
            maxY = (int16_t)r.dx;
            y = Clamp(y, minY, maxY);
            break;
        case MouseServiceMotion:  // then count from zero
            r.cx = (uint16_t)motionX;
            r.dx = (uint16_t)motionY;
            motionX = motionY = 0;
            break;
        case MouseServiceSpeedRatio:   // kept by a real driver, no effect here
        case MouseServiceDoubleSpeed:  // likewise
            break;
        default:
            break;
    }
}

void MouseAddMotion(int horizontal, int vertical) {
    motionX = Saturate(motionX + horizontal);
    motionY = Saturate(motionY + vertical);
    x = Clamp(x + horizontal, minX, maxX);
    y = Clamp(y + vertical, minY, maxY);
}

void MouseMovedToCell(int column, int row) {
    // Column 10 to 12 adds 16 units.
    if (lastColumn >= 0)
        MouseAddMotion((column - lastColumn) * MouseUnitsPerCell, (row - lastRow) * MouseUnitsPerCell);
    lastColumn = column;
    lastRow = row;
}

void MouseSetButtons(uint8_t now) {
    for (int b = 0; b < 3; ++b) {
        // Counts only the change from up to down, so buttons must keep the old state until the
        // loop ends.
        if ((now & (1 << b)) && !(buttons & (1 << b))) {
            ++pressCount[b];
            pressX[b] = (uint16_t)x;
            pressY[b] = (uint16_t)y;
        }
    }
    buttons = now;
}

bool MouseHasActivity() { return installed && (motionX != 0 || motionY != 0 || buttons != 0); }
