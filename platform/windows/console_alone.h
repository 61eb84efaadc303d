// Whether the program's console was made for it alone, as when the Explorer
// starts it by a double click: then the window closes as soon as the program
// ends, and a message written at the end would vanish unread. Shared by the
// console backend and the unpacker, which reports a damaged file before any
// of the program is expanded: the functions lie in the unpacker's part of the
// image (section .unpack$a2), which both reach.
#pragma once

// The console's process list holds only this program, and it has a window.
bool ConsoleOfItsOwn();
// Waits for a key press on the console's input, whatever its mode.
void WaitForKeyPress();
