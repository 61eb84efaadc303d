// The mouse driver's interrupt 33h services, emulated from the input the
// backend reports. Motion is counted in the driver's units, 8 to a cell in
// each direction.
#pragma once
#include <stdint.h>

struct MouseRegisters {
    uint16_t ax, bx, cx, dx;
};

inline constexpr int MouseUnitsPerCell = 8;

// Whether a driver is installed (what the interrupt vector would tell).
bool MouseDriverInstalled();
// Interrupt 33h: the service in AX; results come back in the registers.
// Services 03h, 04h, 05h, 07h, 08h, 0Bh, 0Fh and 13h are provided.
void MouseInterrupt(MouseRegisters& r);

// From the backends.
void MouseDriverStart(bool installed);
// The pointer moved to a cell (0-based); the motion counters grow by the move.
void MouseMovedToCell(int column, int row);
// Motion without a position (the wheel): units added to the counters.
void MouseAddMotion(int horizontal, int vertical);
// The buttons now down: bit 0 left, bit 1 right, bit 2 middle.
void MouseSetButtons(uint8_t buttons);

// Whether motion or a button waits to be seen (for the idle pause).
bool MouseHasActivity();
