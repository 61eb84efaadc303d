// The progress line that names the encoding a source is read in, written
// into the text area below "Wandle TABs um und addiere den linken Rand ...":
//   "Lese Codepage 437 ohne Umwandlung ..."
//   "Lese Windows-1252 und wandle in Codepage 437 um ..."
//   "Lese UTF-8 und wandle in Codepage 437 um ..."
//   "Lese UTF-16 LE und wandle in Codepage 437 um ..." (and BE, and the
//   other code pages: "Lese KOI8-R und wandle in Codepage 437 um ...")
// When a transcoded text has been read, the line gets the number of
// characters written as the stand-in behind it: " 3 Zeichen als ¿".
#pragma once
#include "converter/encoding/text_encoding.h"

// Writes the line at the cursor and ends it.
void WriteEncodingLine(TextEncoding encoding);

// Writes the count behind the encoding line, which stands `rowsAbove` rows
// above the cursor's row; the cursor stays where it is. The count is cut at
// the right edge of the text window rather than wrapped.
void ShowStandInCount(const TextReading& reading, int rowsAbove);
