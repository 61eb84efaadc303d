// The packer: the encoder of the format that viewer/image_packing.h decodes.
#pragma once
#include <vector>

#include "viewer/image_packing.h"

// The program's bytes packed for the machine's unpacker, the smallest of the
// passes, each priced by the one before; proven by unpacking it again (Fail
// when it does not unpack).
std::vector<unsigned char> Pack(packing::Machine machine, const std::vector<unsigned char>& program);
