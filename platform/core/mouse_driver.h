// The mouse driver's interrupt 33h services, emulated from the input the
// backend reports. Motion is counted in the driver's units, 8 to a cell in
// each direction.
#pragma once
#include <stdint.h>

struct MouseRegisters {
    uint16_t ax, bx, cx, dx;
};

inline constexpr int MouseUnitsPerCell = 8;

// The services, by their numbers in AX.
enum MouseService : uint16_t {
    MouseServiceState = 0x03,            // position and buttons
    MouseServiceMoveTo = 0x04,           // move the pointer
    MouseServiceButtonPress = 0x05,      // button press information
    MouseServiceHorizontalRange = 0x07,
    MouseServiceVerticalRange = 0x08,
    MouseServiceMotion = 0x0B,           // motion counters
    MouseServiceSpeedRatio = 0x0F,
    MouseServiceDoubleSpeed = 0x13,      // double-speed threshold
};

// The bits of the button word.
enum : uint16_t { MouseLeftButton = 1, MouseRightButton = 2, MouseMiddleButton = 4 };

// Whether a driver is installed (what the interrupt vector would tell).
bool MouseDriverInstalled();
// Interrupt 33h: the service in AX; results come back in the registers.
// The services above are provided.
void MouseInterrupt(MouseRegisters& r);

// From the backends.
void MouseDriverStart(bool installed);
// The pointer moved to a cell (0-based); the motion counters grow by the move.
void MouseMovedToCell(int column, int row);
// Motion without a position (the wheel): units added to the counters.
void MouseAddMotion(int horizontal, int vertical);
// The buttons now down (MouseLeftButton, ...).
void MouseSetButtons(uint8_t buttons);

// Whether motion or a button waits to be seen (for the idle pause).
bool MouseHasActivity();
// Whether the motion counters hold motion that the program has not read.
bool MouseMotionWaits();
