// The packer: the encoder of the format that viewer/image_packing.h decodes.
#pragma once
#include <vector>

// The program's bytes packed, the smallest of a few passes, each priced by
// the one before; proven by unpacking it again (Fail when it does not unpack).
std::vector<unsigned char> Pack(const std::vector<unsigned char>& program);
