// The layout of a self-listing file, which the Converter writes and the
// Viewer reads: the ViewerArea of 13000 bytes (the Viewer's executable image,
// blank filler up to offset 12998, the text colour there, the colour of the
// status and key lines at 12999), then the document from offset 13000 to the
// file's end. The build holds the image to the room before the colour bytes;
// cmake/ViewerImage.cmake reads ViewerImageLimit from the line below.
#pragma once

inline constexpr unsigned ViewerImageLimit = 12998;
inline constexpr unsigned TextColourOffset = ViewerImageLimit;
inline constexpr unsigned HelpColourOffset = TextColourOffset + 1;
inline constexpr unsigned ViewerAreaSize = HelpColourOffset + 1;
inline constexpr unsigned DocumentOffset = ViewerAreaSize;
// Every file written so far has this layout; the Viewer inside an older file
// reads its own colours and text from these places.
static_assert(ViewerAreaSize == 13000, "the layout of self-listing files is fixed");
