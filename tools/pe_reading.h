// Reading the linked Windows Viewer (a PE32+ file of the mingw linker): its
// headers, its sections with their bytes, the addresses of its symbols and
// the DLLs it imports from. Refuses (Fail, naming the file as what) anything
// but an x86-64 PE32+ executable.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Offsets of the fields the image tool reads or writes, from the start of
// the COFF file header (after "PE\0\0") and of the PE32+ optional header.
namespace pe {
inline constexpr unsigned CoffSize = 20, OptionalSize = 240, SectionHeaderSize = 40;
inline constexpr unsigned CoffMachine = 0, CoffSections = 2, CoffSymbolTable = 8, CoffSymbolCount = 12,
                          CoffOptionalSize = 16, CoffCharacteristics = 18;
inline constexpr unsigned OptSizeOfCode = 4, OptInitializedData = 8, OptUninitializedData = 12, OptEntry = 16,
                          OptBaseOfCode = 20, OptImageBase = 24, OptSectionAlignment = 32, OptFileAlignment = 36,
                          OptSizeOfImage = 56, OptSizeOfHeaders = 60, OptCheckSum = 64, OptSubsystem = 68,
                          OptDllCharacteristics = 70, OptDirectoryCount = 108, OptDirectories = 112;
inline constexpr unsigned ImportDirectory = 1, ImportAddressDirectory = 12;
inline constexpr uint16_t MachineAmd64 = 0x8664, Pe32Plus = 0x20B, SubsystemConsole = 3;
inline constexpr uint16_t RelocsStripped = 0x0001, DebugStripped = 0x0200, DynamicBase = 0x0040, HighEntropyVa = 0x0020;
inline constexpr uint32_t SectionCode = 0x20, SectionData = 0x40, SectionExecute = 0x20000000,
                          SectionRead = 0x40000000, SectionWrite = 0x80000000;
}  // namespace pe

struct PeSection {
    std::string name;
    uint32_t address = 0;      // relative to the image base
    uint32_t virtualSize = 0;  // its memory, zeroed past its bytes
    std::vector<unsigned char> bytes;
};

struct PeFile {
    std::vector<unsigned char> coff, optional;  // the headers as linked
    uint64_t imageBase = 0;
    std::vector<PeSection> sections;
    std::map<std::string, uint64_t> symbols;  // absolute addresses
    std::vector<std::string> dlls;            // imported from, as the import table names them
};

PeFile ReadPe(const std::vector<unsigned char>& file, const std::string& what);
// A little-endian field of a header.
uint32_t Field32(const std::vector<unsigned char>& bytes, unsigned at);
uint16_t Field16(const std::vector<unsigned char>& bytes, unsigned at);
void SetField32(std::vector<unsigned char>& bytes, unsigned at, uint32_t value);
void SetField16(std::vector<unsigned char>& bytes, unsigned at, uint16_t value);
