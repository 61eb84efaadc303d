// The Viewer's start: the start-up sequence, the opening of the own file and
// what is read from it, the status bar, and the preparing of the buffers.
#pragma once

// The program: the parameter notice and exit code 0 with any parameter;
// otherwise the document, until the reader leaves (exit code 0). Exit code 1
// when the own file cannot be opened for reading.
int ViewerMain(int argc, char** argv);

// Opens the own file, takes its colours, draws the bars, prepares the buffers
// and shows the start of the document. Returns only when the file is open.
void LoadDocument();
