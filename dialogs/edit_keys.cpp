/*
 * Turns one or two raw reads into a single code: a first code of 0 announces an extended key,
 * fetched by ReadKey.
 */
#include "dialogs/edit_keys.h"

#include "platform/core/key_codes.h"
#include "toolkit/console.h"
#include "toolkit/input_helpers.h"

uint8_t LastKey = 0;

void ReadEditKey(uint8_t& code, bool& steering) {
    LastKey = 0;
    steering = false;
    code = ReadKeyOrMouse();
    if (code == 0) {
        code = ReadKey();
        steering = true;
    }
    if (MouseArrowKey) steering = true;
    if (code == KeyEscape) steering = true;
    if (steering) LastKey = code;
}
