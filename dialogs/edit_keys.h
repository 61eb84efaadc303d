// The keys of the Converter's input controls: the line editor and the file
// selector read their keys here, and LastKey tells the caller which key
// ended the last edit or selection.
#pragma once
#include <stdint.h>

// The key that ended the last edit or file selection: 0 for a plain key
// (Enter), 27 for ESC, otherwise the second code of the extended key.
extern uint8_t LastKey;

// One key for a control: the code, and whether it steers (an extended key's
// second code, a mouse arrow or ESC). A steering code is also left in LastKey,
// which is cleared before every read.
void ReadEditKey(uint8_t& code, bool& steering);
