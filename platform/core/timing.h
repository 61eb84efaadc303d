// Pauses on the program's clock.
#pragma once
#include <stdint.h>

// Milliseconds since an arbitrary start.
uint64_t NowMs();
// Pause exactly this long; input arriving meanwhile is collected. The
// backend may end a pause early (see BackendPauseYields).
void Pause(unsigned ms);
// The pause of a polling loop that looks for input after it. When no input
// waits, the backend may wait until input arrives instead, which the loop
// cannot tell apart from many short pauses; so an idle program uses no CPU.
void IdlePause(unsigned ms);
