/*
 * Takes what the image needs out of a linked ELF held in memory: the value of one symbol, and the
 * file bytes of each PT_LOAD segment with its program header. Headers and symbols are copied into
 * local structs before use, while names are read in place from the string tables. SymbolValue
 * makes no checks of its own, so it is for bytes that LoadSegments has already accepted.
 */
#include "tools/elf_reading.h"

#include <cstring>

#include "tools/tool_failure.h"

uint64_t SymbolValue(const std::vector<unsigned char>& elf, const std::string& wanted) {
    Elf64_Ehdr header;
    std::memcpy(&header, elf.data(), sizeof header);
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), elf.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& table : sections) {
        if (table.sh_type != SHT_SYMTAB) continue;
        // A symbol table's sh_link is the index of the section with its names.
        const char* names = (const char*)elf.data() + sections[table.sh_link].sh_offset;
        for (uint64_t at = table.sh_offset; at + sizeof(Elf64_Sym) <= table.sh_offset + table.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, elf.data() + at, sizeof symbol);
            // st_name is an offset into that string table. The first match wins, and a symbol
            // whose value is 0 gives the same result as a missing one.
            if (wanted == names + symbol.st_name) return symbol.st_value;
        }
    }
    return 0;
}

// The executable's loadable segments, after the checks that it can run on its own.
std::vector<Segment> LoadSegments(const std::vector<unsigned char>& elf, const std::string& what, Elf64_Ehdr& header) {
    if (elf.size() < sizeof(Elf64_Ehdr) || std::memcmp(elf.data(), ELFMAG, SELFMAG) != 0) Fail(what + ": not an ELF file");
    std::memcpy(&header, elf.data(), sizeof header);
    // ET_EXEC also shuts out position-independent executables, which are ET_DYN, so the addresses
    // in the headers are final.
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        (header.e_machine != EM_X86_64 && header.e_machine != EM_AARCH64) || header.e_type != ET_EXEC)
        Fail(what + ": not a static x86-64 or aarch64 executable");
    // Sections that would need start code that neither program has.
    if (header.e_shoff && header.e_shstrndx != SHN_UNDEF) {
        std::vector<Elf64_Shdr> sections(header.e_shnum);
        std::memcpy(sections.data(), elf.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
        const char* names = (const char*)elf.data() + sections[header.e_shstrndx].sh_offset;
        for (const Elf64_Shdr& s : sections) {
            std::string name = names + s.sh_name;
            if (name == ".init_array" || name == ".fini_array" || name == ".preinit_array" || name == ".ctors" ||
                name == ".dtors" || name == ".init" || name == ".fini")
                Fail(what + ", section " + name + ": static constructors or destructors would never run");
            if (s.sh_type == SHT_DYNAMIC || name == ".interp") Fail(what + ", section " + name + ": must be static");
        }
    }
    std::vector<Segment> segments;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Segment s;
        std::memcpy(&s.header, elf.data() + header.e_phoff + i * sizeof s.header, sizeof s.header);
        const Elf64_Phdr& p = s.header;
        if (p.p_type == PT_INTERP || p.p_type == PT_DYNAMIC || p.p_type == PT_TLS)
            Fail(what + ": program header type " + std::to_string(p.p_type) + ": must be static, without TLS");
        if (p.p_type != PT_LOAD) continue;
        // Only the p_filesz bytes are taken. Zeroed memory behind them shows only in the header:
        // p_filesz 0x300 with p_memsz 0x500 gives 0x300 bytes here.
        s.bytes.assign(elf.begin() + (long)p.p_offset, elf.begin() + (long)(p.p_offset + p.p_filesz));
        segments.push_back(s);
    }
    if (segments.empty()) Fail(what + ": nothing to load");
    return segments;
}
