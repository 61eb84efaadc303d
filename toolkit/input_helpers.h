// Keyboard, mouse and cursor helpers: the mouse stands in for the arrow keys,
// Enter and ESC; cursor shapes; emptying the keyboard buffer.
#pragma once
#include <stdint.h>

extern bool MousePresent;
extern bool MouseArrowKey;
extern int16_t MouseMotionX, MouseMotionY;  // counters of the last reading

// Start-up steps, in the start-up order of both programs.
void DetectMouse();
void InitMouse();

// The mouse driver layer (interrupt 33h services).
void MouseState(uint16_t& x, uint16_t& y, uint16_t& buttons);
void MouseMoveTo(uint16_t x, uint16_t y);
uint16_t MouseButtonPress(uint16_t button, uint16_t& count, uint16_t& x, uint16_t& y);
void MouseHorizontalRange(uint16_t min, uint16_t max);
void MouseVerticalRange(uint16_t min, uint16_t max);
void MouseMotion(int16_t& horizontal, int16_t& vertical);
void MouseSpeedRatio(uint16_t horizontal, uint16_t vertical);
void MouseDoubleSpeed(uint16_t threshold);

// The next key code, from the keyboard or made by the mouse; the pause after
// a mouse gesture is given (100 ms normally, 1 ms for the Viewer's fast read).
uint8_t ReadKeyOrMouse();
uint8_t ReadKeyOrMouseAfter(unsigned gesturePauseMs);
bool InputPending();
uint8_t WaitKey();
void FlushKeyboard();

void HideCursor();
void ShowBlockCursor();
void ShowLineCursor();
