// The reading screen: status bar on row 1, a page of PageRows rows of the
// RowBuffer below it, the key line on the last row; the display loop and the
// moves of the view through the document, which the key loop (display_loop.h)
// and the search call. At 80 × 25 the page has 23 rows (rows 2 to 24); a
// terminal of R rows gets a page of R − 2 rows. The page and the buffer
// behind it: viewer_state.h.
#pragma once

#include "viewer/viewer_state.h"

// Paging keeps three rows of the old page in view.
inline int PageStep() { return Viewer.PageRows - 3; }

// Copies the PageRows rows from TopRow into the screen from row 2 on.
void ShowPage();
// Moves the view n rows towards the start or the end; crossing the buffer's
// edge shifts it by one block and formats the block that comes in.
void ScrollUp(int n);
void ScrollDown(int n);
// The first and the last page of the document.
void GoHome();
void GoEnd();
// While the rows come from the file's end (EndPending): measures the blocks
// up to the last and brings the buffer where a walk through every block
// would have left it, with the same page on screen.
void SettleEnd();
// Brings block first (not before CurrentBlock) into the buffer's first half
// and the block after it into the second, as moving on towards the end
// leaves them: the second half moves up when it holds that block, every
// other block is formatted from the file. Blocks before first must make 100
// rows each.
void MoveBufferTo(unsigned long first);
