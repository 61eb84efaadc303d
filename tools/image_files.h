// The files the image tool reads and writes.
#pragma once
#include <string>
#include <vector>

// The file's bytes (none when it cannot be read).
std::vector<unsigned char> ReadAll(const std::string& path);
// Writes the image as the C++ constant of the given name, a ViewerImage
// (viewer/viewer_image.h) for the machine named. The file is rewritten only
// when it changes, so that the Converter is not relinked for nothing.
void WriteImageSource(const std::vector<unsigned char>& image, const std::string& path, const std::string& name,
                      const std::string& machine);
