// Build-time tool: turns the linked Windows Viewer into the image that the
// Converter embeds, and holds the image to its size limit.
//
//   viewer_pe_image_tool PROGRAM MAP STUB LIMIT IMAGE SOURCE NAME ENTRY [GROUP=file,file...]...
//
// PROGRAM is the Viewer linked with its unpacker (viewer/windows/viewer.ld):
// its first section holds the import table and the unpacker, the others the
// program from ProgramPlace on (viewer/windows/image_layout.h). The image is
// a PE32+ console program of its own making: the DOS stub (STUB, a DOS
// program built by nasm), the PE headers and one section header in the
// first 512 bytes, then the one section: the first section's bytes as they
// were linked, the stream header (the decoder returns to the unpacker's
// symbol ENTRY, which goes on to the program) and the program packed
// (image_packing.h), to the next 512 bytes; its memory reaches over the
// program's place, where the unpacker expands it. The optional header is the
// linker's, with the sizes, the directories of the import table and no
// relocations (the image lies at its base). Symbols and the linker's other
// headers are left behind. The tool refuses imports from any DLL but
// kernel32.dll and lists of kernel32 names that do not match their pointers
// (viewer/windows/kernel32_functions.cpp), proves that the packed bytes
// unpack, prints the bytes used against the last whole file page before the
// colour bytes and each group's share, fails past it, and writes SOURCE with
// the image as the C++ constant NAME.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/image_files.h"
#include "tools/image_report.h"
#include "tools/packer.h"
#include "tools/pe_reading.h"
#include "tools/tool_failure.h"
#include "viewer/image_packing.h"
#include "viewer/windows/image_layout.h"

namespace {

uint64_t Symbol(const PeFile& pe, const std::string& name) {
    auto s = pe.symbols.find(name);
    if (s == pe.symbols.end()) Fail("the linked Viewer has no symbol " + name);
    return s->second;
}

// The name at an address of the unpacker's section or of the program.
std::string NameAt(uint64_t address, const PeSection& unpacker, uint64_t unpackerAt, const std::vector<unsigned char>& memory,
                   uint64_t place) {
    const std::vector<unsigned char>& bytes = address >= place ? memory : unpacker.bytes;
    uint64_t at = address - (address >= place ? place : unpackerAt);
    if (at >= bytes.size()) Fail("a list of kernel32 functions lies outside the image's bytes");
    const char* p = (const char*)bytes.data() + at;
    return std::string(p, strnlen(p, bytes.size() - at));
}

// Each list of kernel32 names (viewer/windows/kernel32_functions.cpp) and
// its pointers in the same order, with none missing: the linker drops the
// pointer of a function that nothing calls, whose name would then fill
// another's pointer.
void CheckFunctionLists(const PeFile& pe, const PeSection& unpacker, const std::vector<unsigned char>& memory, uint64_t place) {
    const char* lists[][3] = {{"UnpackEarlyNames", "UnpackEarlySlots", "UnpackLateSlots"},
                              {"UnpackLateNames", "UnpackLateSlots", "UnpackSlotsEnd"}};
    for (const auto& list : lists) {
        uint64_t name = Symbol(pe, list[0]), slot = Symbol(pe, list[1]), end = Symbol(pe, list[2]);
        for (std::string n; !(n = NameAt(name, unpacker, pe.imageBase + unpacker.address, memory, place)).empty();
             name += n.size() + 1, slot += 8) {
            auto s = pe.symbols.find("__imp_" + n);
            if (s == pe.symbols.end()) Fail("nothing calls the kernel32 function " + n + ": take it out of its list");
            if (s->second != slot) Fail("the pointer of the kernel32 function " + n + " is not in its list's order");
        }
        if (slot != end) Fail(std::string("the list ") + list[0] + " has fewer names than pointers");
    }
}

uint32_t Aligned(uint64_t v, uint32_t alignment) { return (uint32_t)((v + alignment - 1) / alignment * alignment); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 9) Fail("usage: viewer_pe_image_tool PROGRAM MAP STUB LIMIT IMAGE SOURCE NAME ENTRY [GROUP=file,...]...");
    unsigned long limit = std::stoul(argv[4]);
    PeFile pe = ReadPe(ReadAll(argv[1]), "the linked Windows Viewer");
    for (std::string dll : pe.dlls) {
        std::transform(dll.begin(), dll.end(), dll.begin(), [](char c) { return (char)std::tolower((unsigned char)c); });
        if (dll != "kernel32.dll") Fail("the Windows Viewer imports from " + dll + ", not from kernel32.dll alone");
    }
    if (pe.sections.empty() || pe.sections[0].address != UnpackSection)
        Fail("the linked Windows Viewer's first section must hold the import table and the unpacker");
    const PeSection& unpacker = pe.sections[0];
    uint64_t base = pe.imageBase, place = base + ProgramPlace;
    uint32_t entry = Field32(pe.optional, pe::OptEntry);
    if (entry < unpacker.address || entry >= unpacker.address + unpacker.bytes.size())
        Fail("the entry point must be the unpacker's");
    uint64_t end = Symbol(pe, "_end"), iatStart = Symbol(pe, "__IAT_start__"), iatEnd = Symbol(pe, "__IAT_end__");
    if (end != base + unpacker.address + unpacker.bytes.size()) Fail("the unpacker must end its section (_end)");

    // The program's memory from its place on: the sections' bytes, zeros
    // between and behind them.
    uint64_t high = place, top = place;
    for (size_t i = 1; i < pe.sections.size(); ++i) {
        const PeSection& s = pe.sections[i];
        if (base + s.address < place) Fail("section " + s.name + " lies below the program's place");
        if (!s.bytes.empty()) high = std::max<uint64_t>(high, base + s.address + s.bytes.size());
        top = std::max<uint64_t>(top, base + s.address + s.virtualSize);
    }
    std::vector<unsigned char> memory(high - place, 0);
    for (size_t i = 1; i < pe.sections.size(); ++i)
        std::copy(pe.sections[i].bytes.begin(), pe.sections[i].bytes.end(), memory.begin() + (long)(base + pe.sections[i].address - place));
    uint64_t decoderReturn = Symbol(pe, argv[8]);
    if (top > UINT32_MAX || decoderReturn < base + unpacker.address || decoderReturn >= end)
        Fail("the program must lie below 4 GiB, and the decoder return to the unpacker");
    CheckFunctionLists(pe, unpacker, memory, place);
    std::vector<unsigned char> packed = Pack(packing::Machine::X86_64Windows, memory);

    // The stub, then the PE headers at the next multiple of 8.
    std::vector<unsigned char> stub = ReadAll(argv[3]);
    uint32_t peHeader = Aligned(stub.size(), 8);
    uint32_t sectionTable = peHeader + 4 + pe::CoffSize + pe::OptionalSize;
    if (stub.size() < 64 || stub[0] != 'M' || stub[1] != 'Z' || sectionTable + pe::SectionHeaderSize > UnpackHeadersSize)
        Fail("the DOS stub must be an MZ program that leaves room for the PE headers");
    std::vector<unsigned char> image(UnpackHeadersSize, 0);
    std::copy(stub.begin(), stub.end(), image.begin());
    SetField32(image, 0x3C, peHeader);

    // The section: the import table and the unpacker, the stream header and
    // the stream, to a whole number of file pages, filled with bytes that a
    // file cut short does not read as (zeros).
    std::vector<unsigned char> section = unpacker.bytes;
    uint32_t content = (uint32_t)(section.size() + sizeof(packing::StreamHeader) + packed.size());
    uint32_t raw = Aligned(content, ImageFileAlignment);
    uint64_t model = base + unpacker.address + raw;
    if (model + 2 * packing::ModelSize > place) Fail("the packed image would overlap the program's place");
    packing::StreamHeader stream{(uint32_t)decoderReturn, (uint32_t)place, (uint32_t)memory.size(), (uint32_t)model};
    const unsigned char* streamBytes = (const unsigned char*)&stream;
    section.insert(section.end(), streamBytes, streamBytes + sizeof stream);
    section.insert(section.end(), packed.begin(), packed.end());
    section.resize(raw, 0xFF);
    uint32_t virtualSize = (uint32_t)(top - base - unpacker.address);

    std::vector<unsigned char> coff = pe.coff, optional = pe.optional;
    SetField16(coff, pe::CoffSections, 1);
    SetField32(coff, pe::CoffSymbolTable, 0);
    SetField32(coff, pe::CoffSymbolCount, 0);
    // No relocations, as the program assumes its base; no debugging
    // information stripped away either, as there was none.
    SetField16(coff, pe::CoffCharacteristics,
               (Field16(coff, pe::CoffCharacteristics) | pe::RelocsStripped) & ~pe::DebugStripped);
    SetField32(optional, pe::OptSizeOfCode, raw);
    SetField32(optional, pe::OptInitializedData, raw);
    SetField32(optional, pe::OptUninitializedData, 0);
    SetField32(optional, pe::OptBaseOfCode, unpacker.address);
    if (Field32(optional, pe::OptSectionAlignment) != ImageSectionAlignment ||
        Field32(optional, pe::OptFileAlignment) != ImageFileAlignment || Field16(optional, pe::OptSubsystem) != pe::SubsystemConsole)
        Fail("the Windows Viewer must be a console program linked with the image's alignments");
    SetField32(optional, pe::OptSizeOfImage, Aligned(unpacker.address + virtualSize, ImageSectionAlignment));
    SetField32(optional, pe::OptSizeOfHeaders, UnpackHeadersSize);
    SetField32(optional, pe::OptCheckSum, 0);
    // Loaded at its base, which the addresses of the program assume.
    SetField16(optional, pe::OptDllCharacteristics,
               Field16(optional, pe::OptDllCharacteristics) & ~(pe::DynamicBase | pe::HighEntropyVa));
    uint32_t importAt = Field32(optional, pe::OptDirectories + 8 * pe::ImportDirectory);
    std::memset(optional.data() + pe::OptDirectories, 0, 8 * Field32(optional, pe::OptDirectoryCount));
    // The directory: one entry per DLL and the entry of zeros that ends it.
    SetField32(optional, pe::OptDirectories + 8 * pe::ImportDirectory, importAt);
    SetField32(optional, pe::OptDirectories + 8 * pe::ImportDirectory + 4, (uint32_t)(20 * (pe.dlls.size() + 1)));
    SetField32(optional, pe::OptDirectories + 8 * pe::ImportAddressDirectory, (uint32_t)(iatStart - base));
    SetField32(optional, pe::OptDirectories + 8 * pe::ImportAddressDirectory + 4, (uint32_t)(iatEnd - iatStart));

    std::vector<unsigned char> header(pe::SectionHeaderSize, 0);
    std::memcpy(header.data(), ".text", 5);
    SetField32(header, 8, virtualSize);
    SetField32(header, 12, unpacker.address);
    SetField32(header, 16, raw);
    SetField32(header, 20, UnpackHeadersSize);
    SetField32(header, 36, pe::SectionCode | pe::SectionData | pe::SectionExecute | pe::SectionRead | pe::SectionWrite);
    std::memcpy(image.data() + peHeader, "PE\0\0", 4);
    std::copy(coff.begin(), coff.end(), image.begin() + peHeader + 4);
    std::copy(optional.begin(), optional.end(), image.begin() + peHeader + 4 + pe::CoffSize);
    std::copy(header.begin(), header.end(), image.begin() + sectionTable);
    image.insert(image.end(), section.begin(), section.end());

    // The proof runs over the image but the import address table, which the
    // loader writes: balanced in the stub's reserved words.
    uint32_t iatFrom = (uint32_t)(UnpackHeadersSize + iatStart - base - unpacker.address),
             iatTo = (uint32_t)(UnpackHeadersSize + iatEnd - base - unpacker.address);
    if (iatFrom % 4 || iatTo % 4 || StubBalanceOffset + 4 > 0x3C) Fail("the import address table must lie on whole words");
    std::vector<unsigned char> proven(image.begin(), image.begin() + iatFrom);
    proven.insert(proven.end(), image.begin() + iatTo, image.end());
    packing::BalanceImage(proven.data(), proven.size(), StubBalanceOffset);
    if (packing::ImageSum(proven.data(), proven.size()) != 0) Fail("the image's sum does not come out 0");
    std::copy(proven.begin() + StubBalanceOffset, proven.begin() + StubBalanceOffset + 4, image.begin() + StubBalanceOffset);

    std::vector<unsigned char> mapBytes = ReadAll(argv[2]);
    // The file comes in whole pages of the file alignment: what counts is
    // the bytes used against the last whole page before the colour bytes,
    // and what is left in the last page before the image needs another.
    unsigned long used = UnpackHeadersSize + content, pages = image.size() / ImageFileAlignment,
                  pageLimit = limit / ImageFileAlignment * ImageFileAlignment;
    std::string note = "file " + std::to_string(image.size()) + " bytes: " + std::to_string(pages) + " pages of " +
                       std::to_string(ImageFileAlignment) + ", " + std::to_string(image.size() - used) +
                       " bytes left in the last; " + std::to_string(pageLimit / ImageFileAlignment) + " pages (" +
                       std::to_string(pageLimit) + ") fit before the colour bytes at " + std::to_string(limit);
    ReportImage({"windows", used, pageLimit, (unsigned long)memory.size(), (unsigned long)packed.size(),
                 "unpacker, headers, imports", note},
                std::string(mapBytes.begin(), mapBytes.end()), std::vector<std::string>(argv + 9, argv + argc));
    std::ofstream(argv[5], std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());
    WriteImageSource(image, argv[6], argv[7], "windows");
    return 0;
}
