// The operator-error box: a numbered message in a small window with an alarm,
// closing by itself after about 4.6 seconds. Keys typed meanwhile are dropped.
#pragma once
#include <stdint.h>

void ShowOperatorError(int16_t code);
