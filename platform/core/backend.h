// What a console backend provides to the emulated adapter. Exactly one backend
// is linked into a program: the terminal backend into the real programs, the
// memory backend into the tests. The backend feeds the keyboard buffer
// (bios_keyboard.h) and the mouse driver (mouse_driver.h) from its input.
#pragma once
#include <stdint.h>

// Called once by the console start-up. Decides the video mode (3 for a colour
// display, 7 for a monochrome one) and starts the adapter with it
// (VideoAdapterStart), putting in the screen that the program finds (a
// terminal's screen counts as blank). Decides whether a mouse is present.
// Switches nothing on the terminal yet.
void BackendStart();
bool BackendMousePresent();
// Standard output is a terminal (the memory backend counts as one).
bool BackendOutputIsTerminal();

// Output went into the cell memory. The backend may bring the display up to
// date now (at most about every 30 ms) or leave it for later.
void BackendPageTouched();
// Bring the display up to date, then wait until input arrives (it is fed into
// the keyboard buffer and the mouse driver) or timeoutMs pass. A negative
// timeout waits for input only; 0 only polls.
void BackendWait(int timeoutMs);
// The terminal's rows (0 when it does not tell), for a program that fits its
// page to them: from this call on, every change of the terminal's size comes
// as the key ResizeKey, before anything is drawn at the new size.
int BackendFitRows();

// Milliseconds since an arbitrary start.
uint64_t BackendNowMs();
// A pause with this many milliseconds still to go: whether it may end now.
// The terminal backend ends the pause of a tone too short to ring its bell
// as soon as a key waits, so that pasted text and key repeat do not queue
// up behind key clicks; the memory backend keeps every pause.
bool BackendPauseYields(unsigned remainingMs);

// Start a tone (0 switches the speaker off).
void BackendTone(unsigned hz);
// Character 7 written to the screen.
void BackendBell();

// The program ends with this code; never returns.
[[noreturn]] void BackendEnd(int code);
