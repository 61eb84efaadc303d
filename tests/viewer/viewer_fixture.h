// Self-listing files for the Viewer's tests, written in their real layout
// (viewer/file_layout.h: the viewer area with the two colour bytes at its
// end, then the document) into a temporary directory, and runs of the Viewer
// on them through the memory backend.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/core/key_codes.h"
#include "tests/support/memory_backend.h"
#include "tests/support/screen_rows.h"
#include "viewer/viewer_state.h"

inline constexpr uint8_t TestTextColour = 0x1E;  // yellow on blue
inline constexpr uint8_t TestBarColour = 0x30;   // black on cyan

// The document as the Converter writes it: each line, CR LF, then an empty
// line and the end line.
std::string ConvertedDocument(const std::vector<std::string>& lines);
// Lines "Zeile 1" ... "Zeile n".
std::vector<std::string> NumberedLines(int count);

// Writes the file and gives its path (a fresh file for every call).
std::string WriteSelfListingFile(const std::string& document, uint8_t textColour = TestTextColour,
                                 uint8_t barColour = TestBarColour);
// A file of exactly these bytes (for files too short for the viewer area).
std::string WriteRawFile(const std::string& bytes);

// A fresh machine with the Viewer pointed at the file; the script follows.
void PrepareViewer(const std::string& path);
// Runs the Viewer (after PrepareViewer and the script).
memory::ProgramEnd RunViewer(const std::vector<std::string>& args = {});
// Removes the file of the last PrepareViewer (for runs by the thousand).
void RemoveViewerFile();

// The character codes of screen rows 2 to 24, one string per row.
std::vector<std::string> PageCodes();
// The document row at the top of the view, counted from 0, after a run.
inline long ViewRow() { return (long)Viewer.CurrentBlock * BlockRows + Viewer.TopRow; }
// Keys.
inline void PgDn() { memory::Extended(KeyPgDn); }
inline void PgUp() { memory::Extended(KeyPgUp); }
inline void Down() { memory::Extended(KeyDown); }
inline void Up() { memory::Extended(KeyUp); }
inline void Home() { memory::Extended(KeyHome); }
inline void End() { memory::Extended(KeyEnd); }
inline void F1() { memory::Extended(KeyF1); }
inline void F7() { memory::Extended(KeyF7); }
inline void F8() { memory::Extended(KeyF8); }
inline void Repeat(int n, void (*key)()) {
    for (int i = 0; i < n; ++i) key();
}
