// The reading screen: status bar on row 1, a page of 23 rows of the RowBuffer
// on rows 2 to 24, the key line on row 25; the display loop and the moves of
// the view through the document.
#pragma once
#include <stdint.h>

#include "toolkit/window_stack.h"

inline constexpr int PageRows = 23;

// The RowBuffer row shown on screen row 2. Always 0 ≤ TopRow, and
// TopRow + 23 ≤ RowsInBuffer whenever RowsInBuffer ≥ 23 (otherwise 0).
extern int TopRow;

// Copies the 23 rows from TopRow into screen rows 2 to 24.
void ShowPage();
// Moves the view n rows towards the start or the end; crossing the buffer's
// edge shifts it by one block and formats the block that comes in.
void ScrollUp(int n);
void ScrollDown(int n);
// The first and the last page of the document.
void GoHome();
void GoEnd();
// Brings block first (not before CurrentBlock) into the buffer's first half
// and the block after it into the second, as moving on towards the end
// leaves them: the second half moves up when it holds that block, every
// other block is formatted from the file. Blocks before first must make 100
// rows each.
void MoveBufferTo(unsigned long first);
// GoEnd for a document whose last block (the first with fewer than 100
// rows) is known to be this one, with every block before it measured.
void GoToLastBlock(unsigned long last);
// A key or mouse gesture, with only 1 ms of pause after a gesture, so that a
// mouse held in motion scrolls without a brake.
uint8_t ReadKeyOrMouseFast();
// Shows pages and acts on keys until ESC, the right mouse button or Alt+].
void DisplayLoop();
// Puts back the screen from before the start and ends with exit code 0.
[[noreturn]] void EndRun(const ScreenSnapshot& start);
