// The console demo: a framed coloured page with every glyph of the 256
// character codes, the code of each key pressed and the mouse counters; ESC
// ends it. It shows whether a terminal (and the terminal backend) does what
// the programs need, and the end-to-end tests drive it under tmux.
#pragma once

int ConsoleDemo(int argc, char** argv);
