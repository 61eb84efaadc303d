// The Viewer's start: the start-up sequence, the opening of the own file and
// what is read from it, and the notice box shown while the buffers are
// prepared.
#pragma once
#include <stdint.h>

#include "platform/core/counted_string.h"

// The program: the parameter notice and exit code 0 with any parameter;
// otherwise the document, until the reader leaves (exit code 0). Exit code 1
// when the own file cannot be opened for reading.
int ViewerMain(int argc, char** argv);

// The file to read instead of the running program's own file (a UTF-8 path);
// tests set it, the real program leaves it empty.
extern const char* ViewerOwnFile;

// Name and extension of the own file, as the status bar shows them.
extern CountedString<79> FileName;
// The attribute of the status bar and the key line on a colour adapter.
extern uint8_t HelpLineColour;

// Opens the own file, takes its colours, draws the bars, prepares the buffers
// and shows the start of the document. Returns only when the file is open.
void LoadDocument();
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
