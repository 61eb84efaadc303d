// Text to standard error, for batch mode's messages and its progress bar:
// all of it, also when a signal interrupts the write (the progress bar's
// handlers run while a message is under way). Only write(), so that a signal
// handler may call it too. A closed or failing standard error ends the
// attempt quietly: there is nowhere left to say so.
#pragma once
#include <stddef.h>

void WriteStandardError(const char* bytes, size_t n);
