#include "tools/pe_reading.h"

#include <cstring>

#include "tools/tool_failure.h"

uint32_t Field32(const std::vector<unsigned char>& b, unsigned at) {
    if (at + 4 > b.size()) Fail("a PE header ends early");
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t Field16(const std::vector<unsigned char>& b, unsigned at) {
    if (at + 2 > b.size()) Fail("a PE header ends early");
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
void SetField32(std::vector<unsigned char>& b, unsigned at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void SetField16(std::vector<unsigned char>& b, unsigned at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

namespace {

std::vector<unsigned char> Slice(const std::vector<unsigned char>& file, uint64_t at, uint64_t size, const std::string& what) {
    if (at + size > file.size()) Fail(what + " ends early");
    return std::vector<unsigned char>(file.begin() + (long)at, file.begin() + (long)(at + size));
}

// The NUL-terminated text at an address relative to the image base.
std::string TextAt(const PeFile& pe, uint32_t address) {
    for (const PeSection& s : pe.sections)
        if (address >= s.address && address < s.address + s.bytes.size()) {
            const char* p = (const char*)s.bytes.data() + (address - s.address);
            return std::string(p, strnlen(p, s.bytes.size() - (address - s.address)));
        }
    Fail("the import table names a DLL outside the file's bytes");
}

}  // namespace

PeFile ReadPe(const std::vector<unsigned char>& file, const std::string& what) {
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z') Fail(what + " is no PE file");
    uint32_t pe = Field32(file, 0x3C);
    if (Field32(file, pe) != 0x4550) Fail(what + " is no PE file");
    PeFile p;
    p.coff = Slice(file, pe + 4, pe::CoffSize, what);
    if (Field16(p.coff, pe::CoffMachine) != pe::MachineAmd64 || Field16(p.coff, pe::CoffOptionalSize) != pe::OptionalSize)
        Fail(what + " is no x86-64 PE32+ file");
    p.optional = Slice(file, pe + 4 + pe::CoffSize, pe::OptionalSize, what);
    if (Field16(p.optional, 0) != pe::Pe32Plus) Fail(what + " is no PE32+ file");
    std::memcpy(&p.imageBase, p.optional.data() + pe::OptImageBase, 8);
    unsigned count = Field16(p.coff, pe::CoffSections);
    uint64_t table = pe + 4 + pe::CoffSize + pe::OptionalSize;
    for (unsigned i = 0; i < count; ++i) {
        std::vector<unsigned char> h = Slice(file, table + i * pe::SectionHeaderSize, pe::SectionHeaderSize, what);
        PeSection s;
        s.name = std::string((const char*)h.data(), strnlen((const char*)h.data(), 8));
        s.virtualSize = Field32(h, 8);
        s.address = Field32(h, 12);
        uint32_t rawSize = Field32(h, 16), raw = Field32(h, 20);
        // The bytes the section holds, without the file alignment's fill.
        s.bytes = Slice(file, raw, rawSize < s.virtualSize ? rawSize : s.virtualSize, what);
        p.sections.push_back(s);
    }

    // Symbols: 18 bytes each, a name of up to 8 characters in place or an
    // offset into the string table behind them.
    uint32_t symbols = Field32(p.coff, pe::CoffSymbolTable), symbolCount = Field32(p.coff, pe::CoffSymbolCount);
    uint64_t strings = symbols + 18ull * symbolCount;
    for (uint32_t i = 0; symbols && i < symbolCount; ++i) {
        std::vector<unsigned char> s = Slice(file, symbols + 18ull * i, 18, what);
        std::string name = Field32(s, 0) ? std::string((const char*)s.data(), strnlen((const char*)s.data(), 8))
                                         : std::string((const char*)file.data() + strings + Field32(s, 4));
        int16_t section = (int16_t)Field16(s, 12);
        if (section > 0 && section <= (int)p.sections.size())
            p.symbols[name] = p.imageBase + p.sections[section - 1].address + Field32(s, 8);
        i += s[17];  // auxiliary records
    }

    // The import directory: 20 bytes per DLL, the name's address at 12,
    // ended by one of zeros.
    uint32_t imports = Field32(p.optional, pe::OptDirectories + 8 * pe::ImportDirectory);
    for (const PeSection& s : p.sections)
        if (imports >= s.address && imports < s.address + s.bytes.size())
            for (uint32_t at = imports - s.address; at + 20 <= s.bytes.size() && Field32(s.bytes, at + 12); at += 20)
                p.dlls.push_back(TextAt(p, Field32(s.bytes, at + 12)));
    return p;
}
