// The reading screen's layout around the page: its height fitted to the
// terminal, the key line on its last row, the colour of both bars, and the
// framed one-row box of the notice shown while the buffers are prepared.
#pragma once
#include <stdint.h>

#include "platform/core/counted_string.h"

// The colour of the status bar and the key line: the file's help-line
// colour on a colour adapter, black on grey on a monochrome one.
uint8_t BarColour();
// The page fills the terminal's rows (24 to 102; 25 when the terminal does
// not tell or is too small): the key line on the last row, the bars across
// a wider terminal; after a change of size the view keeps its top row (at
// the document's end the page fills with the rows before it).
void FitPageToTerminal();
// The text (its first 70 characters) centred in a framed one-row box on a
// screen row; does not wait.
void ShowMessageBox(StringRef text, int row);
// A single-line box through the cursor in the current colour, corners at
// columns x1, x2 and rows y1, y2 of the current text window.
void DrawLineBox(int x1, int y1, int x2, int y2);
