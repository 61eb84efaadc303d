// The colour picker: foreground and background chosen with the cursor keys or
// the mouse while a sample line shows the result.
#pragma once
#include <stdint.h>

// Starts from the attribute's colours (its blink bit dropped) and gives
// background × 16 + foreground; ENTER and ESC both accept.
uint8_t PickColour(uint8_t attribute);
