// The DOS Viewer's image: an MZ executable whose header declares only its
// load module, so that DOS loads the module and leaves the rest of the
// self-listing file on disk. The module is the unpacker (viewer/dos/
// unpacker.cpp), the stream header, the balance word and the packed program
// (image_packing.h); the header asks DOS for the memory that the program and
// the unpacker's copy of the module, its model and its stack take.
#pragma once
#include <cstdint>
#include <vector>

// The image from the unpacker's ELF file and the program: its first byte's
// offset in the segment of the program segment prefix (100h, as DOS loads
// a .COM program), its entry, its loadable bytes (size), the end of its
// memory (top), and the packed bytes. Fails when the pieces do not fit the
// first 64 KiB of that segment.
std::vector<unsigned char> DosImage(const std::vector<unsigned char>& unpackerElf, uint64_t low, uint64_t entry,
                                    uint64_t size, uint64_t top, const std::vector<unsigned char>& packed);
