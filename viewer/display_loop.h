// The Viewer's key loop: shows pages and acts on the keys and mouse gestures
// until the reader ends the run.
#pragma once
#include <stdint.h>

#include "toolkit/window_stack.h"

// A key or mouse gesture, with only 1 ms of pause after a gesture, so that a
// mouse held in motion scrolls without a brake.
uint8_t ReadKeyOrMouseFast();
// Shows pages and acts on keys until ESC, the right mouse button or Alt+].
void DisplayLoop();
// Puts back the screen from before the start and ends with exit code 0.
[[noreturn]] void EndRun(const ScreenSnapshot& start);
