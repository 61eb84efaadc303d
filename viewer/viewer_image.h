// The Viewer's executable image: a static x86-64 Linux ELF that the Converter
// copies to the start of every self-listing file. The build generates its
// definition from the linked Viewer; the loader maps only the image's own
// segments, so whatever follows it in the file is left to the Viewer to read.
#pragma once

extern const unsigned char ViewerImage[];
extern const unsigned ViewerImageSize;  // at most 12,998 bytes
