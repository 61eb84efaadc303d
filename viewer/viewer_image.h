// The Viewer's executable images, one static Linux ELF per machine, that the
// Converter copies to the start of every self-listing file. The build
// generates their definitions from the linked Viewers and the table of the
// ones it made, the image for the machine the build runs on first; the loader
// maps only the image's own segments, so whatever follows it in the file is
// left to the Viewer to read.
#pragma once

struct ViewerImage {
    const char* machine;  // "x86-64" or "aarch64", as the command line names it
    const unsigned char* bytes;
    unsigned size;  // at most ViewerImageLimit (file_layout.h)
};

extern const ViewerImage* const ViewerImages[];
extern const unsigned ViewerImageCount;
