// Reading the linked executables the image is made from: their loadable
// segments, after the checks that each can run on its own, and the values of
// their symbols.
#pragma once
#include <elf.h>

#include <cstdint>
#include <string>
#include <vector>

struct Segment {
    Elf64_Phdr header;
    std::vector<unsigned char> bytes;
};

// The value of a symbol of the executable's symbol table (0 when missing);
// 64-bit and 32-bit files alike.
uint64_t SymbolValue(const std::vector<unsigned char>& elf, const std::string& wanted);
// The executable's loadable segments, and its header (a 32-bit file's in
// the 64-bit forms). Refuses (Fail, naming the file as what) anything but a
// static x86-64, aarch64 or i386 executable without an interpreter, dynamic
// linking, thread-local storage or static constructors and destructors,
// which the Viewer's own start code would never run.
std::vector<Segment> LoadSegments(const std::vector<unsigned char>& elf, const std::string& what, Elf64_Ehdr& header);
