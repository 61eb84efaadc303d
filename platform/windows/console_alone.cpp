#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/windows/console_alone.h"

// Both lie in the unpacker's part of the image (console_alone.h), with what
// runs when the image is found damaged. A console of its own is the
// program's standard input too.

[[gnu::section(".unpack$a2")]] bool ConsoleOfItsOwn() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1 && GetConsoleWindow();
}

[[gnu::section(".unpack$a2")]] void WaitForKeyPress() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        INPUT_RECORD r;
        DWORD n;
        if (!ReadConsoleInputW(in, &r, 1, &n) || (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown)) return;
    }
}
