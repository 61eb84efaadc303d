/*
 * Measures pauses on the backend's clock and leaves the waiting to BackendWait.
 */
#include "platform/core/timing.h"
#include "platform/core/backend.h"
#include "platform/core/bios_keyboard.h"
#include "platform/core/mouse_driver.h"

uint64_t NowMs() { return BackendNowMs(); }

void Pause(unsigned ms) {
    uint64_t end = BackendNowMs() + ms;
    for (;;) {
        uint64_t now = BackendNowMs();
        if (now >= end || BackendPauseYields((unsigned)(end - now))) return;
        // Arriving input can end this wait early, so the loop waits again for the rest.
        BackendWait((int)(end - now));
    }
}

void IdlePause(unsigned ms) {
    if (KeyboardHasKey() || MouseHasActivity())
        Pause(ms);
    else
        BackendWait(-1);
}
