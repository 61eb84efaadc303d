// The text console both programs stand on: the 80 × 25 page, the current text
// window, the cursor, the current attribute, the keyboard with extended keys,
// line input, tones and pauses, the text mode switch and break handling.
// Positions are 1-based and relative to the current text window.
#pragma once
#include <stdint.h>
#include "platform/core/counted_string.h"

// The current TextAttribute, used by every write and clear.
extern uint8_t CurrentAttribute;
// The current text window: 0-based column in the low byte, row in the high byte.
extern uint16_t WindowMin, WindowMax;
// Break handling: while on, Ctrl-Break at a key read ends the program (255).
extern bool BreakHandling;

// Start-up of the console layer (text screen, keyboard, current colour).
void ConsoleStart();

// The attribute the screen had at the cursor when the program started.
uint8_t StartAttribute();

// Accepted only when 1 ≤ x1 ≤ x2 ≤ 80 and 1 ≤ y1 ≤ y2 ≤ 25; the cursor then
// goes to the window's top left.
void SetTextWindow(int x1, int y1, int x2, int y2);
void ClearWindow();
void ClearToEndOfRow();

int CursorColumn();
int CursorRow();
// Ignored outside the text window.
void MoveCursor(int column, int row);

// Writing at the cursor: 7 rings the bell, 8 moves left (not past the edge),
// 10 moves down, 13 to the left edge; every other code is shown. The cursor
// wraps at the right edge and the window scrolls up at its bottom.
void WriteChar(uint8_t c);
void WriteText(StringRef s);
// Writing a text from outside (a file name, a remembered answer): every code
// is shown as its glyph and none acts, so a name with a bell, a backspace or
// a carriage return in it neither rings nor moves the cursor.
void WriteName(StringRef s);
void WriteNumber(long value);
// Cursor to column 1 of the next row, scrolling at the bottom.
void EndLine();

// Line input with echo: Backspace deletes the last character, ESC clears the
// line, Enter ends it (and ends the line on the screen). At most 126
// characters are taken.
void ReadLine(String& line);

// A key waits, or the second code of an extended key is held back.
bool KeyWaiting();
// The next key code: an extended key gives 0 and holds its second code for the
// next read; Ctrl-Break gives 3 (or ends the program while break handling is on).
uint8_t ReadKey();

// The speaker: a tone until Silence; pauses are in platform/timing.h.
void Tone(unsigned hz);
void Silence();

// The 80 × 25 colour text mode: clears the page, whole screen as text window,
// cursor top left, current attribute back to StartAttribute().
void SetColourTextMode();
// The current video mode number: 7 on a monochrome adapter, 3 otherwise.
uint8_t CurrentVideoMode();
