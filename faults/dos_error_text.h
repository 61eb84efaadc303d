// The English texts of the run-time fault report: the DOS error texts and
// the description of every end code.
#pragma once
#include <stdint.h>
#include "platform/core/counted_string.h"

// The text of a DOS error code; only the low byte counts. Codes without a
// text of their own give "Error !".
String DosErrorText(uint16_t code);

// The description that the fault report shows behind "Typ of error: " for an
// end code; empty for a code that has none (155, 204 to 207, below 0, above
// 255, and the orderly codes that never reach the report).
String FaultDescription(int code);
