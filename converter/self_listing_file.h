// The self-listing file: the Viewer's image, blank filler, the two colour
// bytes, then the document text from offset 13000, each line shifted right by
// the margin, cleared of the control codes 14 to 31 and cut to 80 columns,
// followed by an empty line and "--Ende--".
#pragma once
#include <stdint.h>
#include "converter/text_encoding.h"
#include "platform/counted_string.h"

inline constexpr unsigned ViewerAreaSize = 13000;
inline constexpr unsigned TextColourOffset = 12998;
inline constexpr unsigned HelpColourOffset = 12999;
inline constexpr unsigned OutputLineWidth = 80;

// Writes the target from the source, with progress lines in the current text
// window. The new file is written beside the target and replaces it only when
// everything went well; gives whether it did. A target that cannot be created
// or reopened, or a source that cannot be opened, ends the run with the
// file-error screen; a failure while writing or closing shows operator error
// 15 and leaves the old target as it was. The source is read in `encoding`,
// or in the one detected from its start; `outcome`, when given, gets the
// encoding read and the number of stand-ins written.
bool WriteSelfListingFile(StringRef sourceName, StringRef targetName, StringRef marginString, uint8_t textColour,
                          uint8_t helpColour, TextEncoding encoding = TextEncoding::Detect,
                          TextReading* outcome = nullptr);
