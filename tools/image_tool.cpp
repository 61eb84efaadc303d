// Build-time tool: turns the linked Viewer into the image that the Converter
// embeds, and holds the image to its size limit.
//
//   viewer_image_tool PROGRAM MAP UNPACKER LIMIT IMAGE SOURCE NAME [GROUP=file,file...]...
//
// The image is a self-expanding ELF: its headers, the unpacker, and the
// program's loadable bytes packed (image_packing.h). Its one segment maps the
// image's bytes and, as zeroed memory behind them, the program's place, where
// the unpacker expands the program before it jumps to the program's entry.
// Symbols, section headers and their names are left behind, so the image is
// stripped by construction. The tool refuses an ELF that would not run on its
// own (an interpreter, dynamic linking, thread-local storage) or whose static
// constructors would never run (the Viewer's own start code calls none), and
// proves that the packed bytes unpack. It prints the image's size and the
// share of every group of sources, taken from the map of a link of the same
// objects without link-time optimisation (in the column "plain"), and in
// proportion of the packed program; it fails when the image exceeds LIMIT
// bytes. SOURCE receives the image as the C++ constant NAME. The machine is
// the program's (x86-64 or aarch64, or i386 for DOS, whose image is an MZ
// executable: tools/dos_image.h); the unpacker must be for the same.
#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/dos_image.h"
#include "tools/elf_reading.h"
#include "tools/image_files.h"
#include "tools/image_report.h"
#include "tools/packer.h"
#include "tools/tool_failure.h"
#include "viewer/image_packing.h"
#include "viewer/x86_64/decoder.h"

namespace {

// The self-expanding ELF: headers, the unpacker (linked to follow them), the
// stream header (on aarch64; the x86-64 unpacker's fields hold its values)
// and the packed program. The image's one segment maps its
// bytes and the program's place (low to top) behind them.
std::vector<unsigned char> ElfImage(packing::Machine machine, const std::vector<unsigned char>& unpackerElf,
                                    const Elf64_Ehdr& programHeader, uint64_t low, uint64_t top, uint64_t size,
                                    const std::vector<unsigned char>& packed) {
    // The unpacker: one segment of code and constants only, linked to follow
    // the image's headers.
    // The stream header follows right behind the unpacker's bytes, where its
    // code finds it (UnpackEnd); on x86-64 the stream alone, the header's
    // values and the stream's place going into the unpacker's fields
    // (viewer/x86_64/decoder.h).
    Elf64_Ehdr unpackerHeader;
    std::vector<Segment> unpacker = LoadSegments(unpackerElf, "unpacker", unpackerHeader);
    // The ELF header, the loadable segment's header, and of the stack's
    // header only its type and flags: the kernel reads nothing else of it,
    // so its other fields are the unpacker's first bytes.
    constexpr uint64_t StackHeaderUsed = offsetof(Elf64_Phdr, p_offset);
    constexpr uint64_t HeadersSize = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr) + StackHeaderUsed;
    const Elf64_Phdr& code = unpacker[0].header;
    bool fields = packing::IsX86(machine);
    uint64_t base = code.p_vaddr - HeadersSize, end = code.p_vaddr + code.p_filesz;
    if (unpacker.size() != 1 || code.p_memsz != code.p_filesz || (base & 0xFFF) != 0 ||
        unpackerHeader.e_entry < code.p_vaddr || unpackerHeader.e_entry >= end ||
        (!fields && SymbolValue(unpackerElf, "UnpackEnd") != end))
        Fail("the unpacker must be one segment without writable data, linked to follow the image's headers");

    // ELF header, the one loadable segment (image bytes, then zeroed memory
    // through the program's end), the stack's header; the unpacker, the
    // stream header and the stream.
    std::vector<unsigned char> image(HeadersSize);
    image.reserve(HeadersSize + unpacker[0].bytes.size() + sizeof(packing::StreamHeader) + packed.size() + 8);
    Elf64_Ehdr header = unpackerHeader;
    header.e_phoff = sizeof(Elf64_Ehdr);
    header.e_phnum = 2;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_shoff = 0;
    header.e_shnum = 0;
    header.e_shentsize = 0;
    header.e_shstrndx = SHN_UNDEF;
    header.e_flags = 0;
    image.insert(image.end(), unpacker[0].bytes.begin(), unpacker[0].bytes.end());
    // The image ends in whole words. The bytes that round it up are never
    // read (the decoder reads no further than the coder wrote) and are not
    // zero, and neither is the image's last byte: the kernel shows the bytes
    // of a file cut short as zeros, so even one byte missing changes the sum.
    // The unpacker's probabilities go right behind the image.
    uint64_t streamEnd = image.size() + (fields ? 0 : sizeof(packing::StreamHeader)) + packed.size();
    uint64_t imageSize = (streamEnd + 3) / 4 * 4;
    if (imageSize == streamEnd && packed.back() == 0) imageSize += 4;
    uint64_t model = base + imageSize;
    if (model + 2 * packing::ModelSize > low) Fail("the packed image would overlap the program's place");
    if (fields) {
        uint64_t addresses[DecoderFieldCount];
        for (unsigned i = 0; i < DecoderFieldCount; ++i) addresses[i] = SymbolValue(unpackerElf, DecoderFieldNames[i]);
        if (!WriteDecoderFields(image.data() + HeadersSize, code.p_vaddr, unpacker[0].bytes.size(), addresses,
                                {(uint32_t)model, (uint32_t)programHeader.e_entry, (uint32_t)low,
                                 (uint32_t)(low + size), (uint32_t)end}))
            Fail("the unpacker's fields must lie in its code, their values below 2 GiB");
    } else {
        packing::StreamHeader stream{(uint32_t)programHeader.e_entry, (uint32_t)low, (uint32_t)size, (uint32_t)model};
        const unsigned char* streamBytes = (const unsigned char*)&stream;
        image.insert(image.end(), streamBytes, streamBytes + sizeof stream);
    }
    image.insert(image.end(), packed.begin(), packed.end());
    image.resize(imageSize, 0xFF);

    Elf64_Phdr load{};
    load.p_type = PT_LOAD;
    load.p_flags = PF_R | PF_W | PF_X;
    load.p_offset = 0;
    load.p_vaddr = load.p_paddr = base;
    // The file's bytes are mapped to the next page boundary: the kernel
    // clears the rest of the last file page when the segment's memory goes
    // on past its file bytes, and for a file cut short that page is not
    // there, so the program would be killed in exec before its first
    // instruction. Past the image the mapping shows the self-listing file's
    // filler and document, which nothing reads; a file cut short leaves the
    // pages behind its end unreadable, which the unpacker looks for first.
    load.p_filesz = (imageSize + 0xFFF) & ~(uint64_t)0xFFF;
    load.p_memsz = std::max<uint64_t>(top - base, load.p_filesz);
    load.p_align = 0x1000;
    Elf64_Phdr stack{};
    stack.p_type = PT_GNU_STACK;
    stack.p_flags = PF_R | PF_W;  // a stack that is not executable
    std::memcpy(image.data(), &header, sizeof header);
    std::memcpy(image.data() + sizeof header, &load, sizeof load);
    std::memcpy(image.data() + sizeof header + sizeof load, &stack, StackHeaderUsed);
    packing::BalanceImage(image.data(), image.size());
    if (packing::ImageSum(image.data(), image.size()) != 0) Fail("the image's sum does not come out 0");
    if (std::string(unpacker[0].bytes.begin(), unpacker[0].bytes.end()).find(packing::CorruptMessage) == std::string::npos)
        Fail("the unpacker lacks the message for a damaged file");

    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) Fail("usage: viewer_image_tool PROGRAM MAP UNPACKER LIMIT IMAGE SOURCE NAME [GROUP=file,...]...");
    unsigned long limit = std::stoul(argv[4]);

    // The program's memory from its first loadable byte on: the segments'
    // bytes, zeros between them.
    Elf64_Ehdr programHeader;
    std::vector<Segment> program = LoadSegments(ReadAll(argv[1]), "Viewer program", programHeader);
    uint64_t low = UINT64_MAX, high = 0, top = 0;
    for (const Segment& s : program) {
        low = std::min<uint64_t>(low, s.header.p_vaddr);
        // A segment of zeroed memory alone (the DOS program's buffers) ends no bytes.
        if (s.header.p_filesz) high = std::max<uint64_t>(high, s.header.p_vaddr + s.header.p_filesz);
        top = std::max<uint64_t>(top, s.header.p_vaddr + s.header.p_memsz);
    }
    std::vector<unsigned char> memory(high - low, 0);
    for (const Segment& s : program) std::copy(s.bytes.begin(), s.bytes.end(), memory.begin() + (long)(s.header.p_vaddr - low));

    std::vector<unsigned char> unpackerElf = ReadAll(argv[3]);
    Elf64_Ehdr unpackerHeader;
    LoadSegments(unpackerElf, "unpacker", unpackerHeader);
    if (top > UINT32_MAX || programHeader.e_entry < low || programHeader.e_entry >= high)
        Fail("the program must lie below 4 GiB with its entry among its bytes");
    if (unpackerHeader.e_machine != programHeader.e_machine) Fail("the unpacker is for another machine than the program");
    packing::Machine machine = programHeader.e_machine == EM_AARCH64 ? packing::Machine::Aarch64
                               : programHeader.e_machine == EM_386   ? packing::Machine::Real386
                                                                     : packing::Machine::X86_64;
    // The aarch64 unpacker takes a byte's place in its word from its address.
    if (machine == packing::Machine::Aarch64 && low % 4 != 0) Fail("the aarch64 program must begin on a word");
    std::vector<unsigned char> packed = Pack(machine, memory);
    std::vector<unsigned char> image =
        machine == packing::Machine::Real386
            ? DosImage(unpackerElf, low, programHeader.e_entry, memory.size(), top, packed)
            : ElfImage(machine, unpackerElf, programHeader, low, top, memory.size(), packed);

    std::vector<std::string> groups(argv + 8, argv + argc);
    std::vector<unsigned char> mapBytes = ReadAll(argv[2]);
    const char* name = machine == packing::Machine::Aarch64   ? "aarch64"
                       : machine == packing::Machine::Real386 ? "dos"
                                                              : "x86-64";
    ReportImage({name, (unsigned long)image.size(), limit, (unsigned long)memory.size(), (unsigned long)packed.size(),
                 "unpacker, headers", ""},
                std::string(mapBytes.begin(), mapBytes.end()), groups);

    std::ofstream(argv[5], std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());
    WriteImageSource(image, argv[6], argv[7], name);
    return 0;
}
