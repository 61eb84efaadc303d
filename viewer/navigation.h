// The reading screen: status bar on row 1, a page of 23 rows of the RowBuffer
// on rows 2 to 24, the key line on row 25; the moves of the view through the
// document, which the key loop (display_loop.h) and the search call.
#pragma once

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
