// The ViewerArea of a self-listing file as the Converter writes it, for the
// tests and benchmarks that make such files themselves: the image's bytes,
// blanks up to the colour bytes, the text colour and the colour of the status
// and key lines. The document follows it.
#pragma once
#include <stdint.h>

#include <string>

#include "viewer/file_layout.h"

inline std::string ViewerAreaOf(const std::string& image, uint8_t textColour, uint8_t barColour) {
    std::string area = image;
    area.resize(TextColourOffset, ' ');
    area += (char)textColour;
    area += (char)barColour;
    return area;
}
