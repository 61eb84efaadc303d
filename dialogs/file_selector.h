// The file selector: a framed list of the files of the current directory that
// match a mask, with a directory mode for walking the tree. The current
// directory from before the opening is current again when it returns.
#pragma once
#include <stdint.h>
#include <string>
#include "platform/core/counted_string.h"

// The frame's top-left corner (screen positions) and the number of list rows;
// the caller makes the whole screen the text window. Gives the full name of
// the chosen file, or an empty text after ESC; LastKey holds the ending key.
// realPath, when given, gets the chosen file's real path (the bytes of the
// file system, which the shown name may not tell apart), empty after ESC.
String SelectFile(StringRef mask, uint8_t left, uint8_t top, uint8_t rows, std::string* realPath = nullptr);
