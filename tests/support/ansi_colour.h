// The PC's colour numbers as a terminal's ANSI colour numbers: the PC counts
// blue, green, red in its low three bits, ANSI counts red, green, blue; the
// bright bit (8) is the same in both.
#pragma once

inline int AnsiOf(int pc) { return (pc & 2) | (pc & 1) << 2 | (pc & 4) >> 2 | (pc & 8); }
