#include "tools/dos_image.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tools/elf_reading.h"
#include "tools/tool_failure.h"
#include "viewer/image_packing.h"

namespace {

// The MZ header's fields, in the order of the file.
struct MzHeader {
    char magic[2] = {'M', 'Z'};
    uint16_t lastPageBytes;   // bytes in the last 512-byte page, 0 for a full one
    uint16_t pages;           // 512-byte pages of header and load module
    uint16_t relocations = 0;
    uint16_t headerParagraphs;
    uint16_t minimumParagraphs;  // memory the program needs behind its load module
    uint16_t maximumParagraphs;
    uint16_t stackSegment;    // relative to the load module's segment
    uint16_t stackPointer;
    uint16_t checksum = 0;
    uint16_t instructionPointer;
    uint16_t codeSegment;     // relative to the load module's segment
    uint16_t relocationTable = 0x1C;  // where a table would begin: none follows
    uint16_t overlay = 0;
    uint16_t unused[2] = {0, 0};
};
static_assert(sizeof(MzHeader) == 32, "the header is two paragraphs");

constexpr uint64_t Paragraph = 16;
uint64_t Paragraphs(uint64_t bytes) { return (bytes + Paragraph - 1) / Paragraph; }

// The program's first byte, as DOS loads a .COM program behind its prefix.
constexpr uint64_t ProgramStart = 0x100;
// The unpacker's variables behind its model, and the stack it takes.
constexpr uint64_t UnpackerVariables = 6, UnpackerStack = 512;
// The program's stack grows down from the top of its first 64 KiB.
constexpr uint64_t FirstSegmentEnd = 0x10000;

}  // namespace

std::vector<unsigned char> DosImage(const std::vector<unsigned char>& unpackerElf, uint64_t low, uint64_t entry,
                                    uint64_t size, uint64_t top, const std::vector<unsigned char>& packed) {
    if (low != ProgramStart) Fail("the DOS program must start at offset 100h of its segment");
    Elf64_Ehdr header;
    std::vector<Segment> unpacker = LoadSegments(unpackerElf, "unpacker", header);
    uint64_t end = (SymbolValue(unpackerElf, "_end") + 3) / 4 * 4;
    if (unpacker.size() != 1 || unpacker[0].header.p_vaddr != 0 || header.e_entry >= unpacker[0].bytes.size() ||
        end < unpacker[0].bytes.size() || end > unpacker[0].bytes.size() + 64)
        Fail("the DOS unpacker must be one segment at offset 0 of its load module, with its entry in it");
    std::vector<unsigned char> module = unpacker[0].bytes;
    module.reserve(end + sizeof(packing::StreamHeader) + 4 + packed.size() + 8);
    module.resize(end, 0);
    if (std::string(module.begin(), module.end()).find(packing::CorruptMessageCp437) == std::string::npos)
        Fail("the unpacker lacks the message for a damaged file");

    // The stream header, the balance word, the stream; the module ends in
    // whole words, and not in a zero byte (a file cut short reads as zeros
    // in none of DOS's loaders, but garbage may be zero too).
    packing::StreamHeader stream{(uint32_t)entry, (uint32_t)low, (uint32_t)size, 0};
    uint64_t moduleSize = end + sizeof stream + 4 + packed.size();
    moduleSize = (moduleSize + 3) / 4 * 4;
    if (moduleSize == end + sizeof stream + 4 + packed.size() && packed.back() == 0) moduleSize += 4;
    stream.model = (uint32_t)moduleSize;
    const unsigned char* streamBytes = (const unsigned char*)&stream;
    module.insert(module.end(), streamBytes, streamBytes + sizeof stream);
    module.insert(module.end(), 4, 0);
    module.insert(module.end(), packed.begin(), packed.end());
    module.resize(moduleSize, 0xFF);
    packing::BalanceImage(module.data(), module.size(), (unsigned)(end + sizeof stream));
    if (packing::ImageSum(module.data(), module.size()) != 0) Fail("the load module's sum does not come out 0");

    // Where the unpacker puts its copy of the module, its model and its
    // stack: behind the program's bytes, within the first 64 KiB.
    uint64_t copy = Paragraphs(low + size) * Paragraph;
    uint64_t stackTop = Paragraphs(copy + Paragraphs(moduleSize) * Paragraph + 2 * packing::ModelWords(packing::Machine::Real386) +
                                   UnpackerVariables + UnpackerStack) * Paragraph;
    if (stackTop > FirstSegmentEnd - Paragraph)
        Fail("the DOS program, the unpacker's copy and its model exceed the first 64 KiB");
    uint64_t memoryTop = std::max({top, stackTop, FirstSegmentEnd});

    MzHeader mz;
    uint64_t fileBytes = sizeof mz + moduleSize;
    mz.lastPageBytes = (uint16_t)(fileBytes % 512);
    mz.pages = (uint16_t)((fileBytes + 511) / 512);
    mz.headerParagraphs = (uint16_t)(sizeof mz / Paragraph);
    uint64_t beyond = Paragraphs(memoryTop) - Paragraphs(ProgramStart) - Paragraphs(moduleSize);
    if (beyond > 0xFFFF) Fail("the DOS program needs more memory than DOS can give");
    mz.minimumParagraphs = mz.maximumParagraphs = (uint16_t)beyond;
    mz.stackSegment = 0;
    mz.stackPointer = (uint16_t)(stackTop - ProgramStart);
    mz.instructionPointer = (uint16_t)header.e_entry;
    mz.codeSegment = 0;

    std::vector<unsigned char> image(sizeof mz + module.size());
    std::memcpy(image.data(), &mz, sizeof mz);
    std::copy(module.begin(), module.end(), image.begin() + sizeof mz);
    return image;
}
