// The one-line text entry: EditField edits a text in a field of fixed width,
// EditLine adds the key-hint row and F1, which opens the file selector.
// Positions are 1-based and relative to the current text window.
#pragma once
#include <stdint.h>
#include <string>
#include "platform/core/counted_string.h"

// Edits a copy of the text in a field of maxLength cells at (column, row);
// 0 stands for the cursor's current column or row. Gives the edited text, cut
// to 80 characters; LastKey (dialogs/edit_keys.h) tells how the edit ended.
String EditField(StringRef text, uint8_t maxLength, uint8_t column, uint8_t row);

// Edits at the cursor with a field reaching to column 69, with the key hints
// on row 13; F1 opens the file selector, whose choice becomes the answer.
// chosenPath, when given, gets the real path of that choice, and is empty
// when the answer was typed.
String EditLine(StringRef text, std::string* chosenPath = nullptr);
