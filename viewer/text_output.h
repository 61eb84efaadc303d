// The document as text, for a standard output that is no terminal (a pipe or
// a file), as pagers write it there: each stored line in UTF-8 with an LF,
// its characters as the page shows them (code page 437, the glyphs of the
// control bytes, a CR without its LF as ◄), tabs kept as tabs, the left margin
// as the Converter stored it. The closing empty line and "--Ende--" that the
// Converter adds are written too, as the page shows them: output cut short
// (a full disk) is told by the missing "--Ende--". The DOS Viewer writes the
// stored bytes instead, DOS's own form of text (viewer/dos/text_output.cpp).
#pragma once

#include "viewer/viewer_state.h"

// The bytes of the document read at a time: a little less than half the
// chunk, which holds them, the text made of them and the room around both.
inline constexpr unsigned TextReadBytes = ChunkSize / 2 - 256;

// Writes the document of the open own file to standard output and ends the
// program: exit code 0, also when the reader closes the pipe early (| head);
// exit code 1 when the text cannot be written.
[[noreturn]] void WriteDocumentText();
