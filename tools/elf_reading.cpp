#include "tools/elf_reading.h"

#include <cstring>

#include "tools/tool_failure.h"

namespace {

// The headers of a 32-bit ELF file (the DOS Viewer's, i386) are read into
// their 64-bit forms, which hold every field of them.
bool Is32Bit(const std::vector<unsigned char>& elf) { return elf.size() > EI_CLASS && elf[EI_CLASS] == ELFCLASS32; }

template <typename T>
T At(const std::vector<unsigned char>& elf, uint64_t offset) {
    if (offset + sizeof(T) > elf.size()) Fail("ELF file cut short");
    T value;
    std::memcpy(&value, elf.data() + offset, sizeof value);
    return value;
}

Elf64_Ehdr FileHeader(const std::vector<unsigned char>& elf) {
    if (!Is32Bit(elf)) return At<Elf64_Ehdr>(elf, 0);
    Elf32_Ehdr h = At<Elf32_Ehdr>(elf, 0);
    Elf64_Ehdr w{};
    std::memcpy(w.e_ident, h.e_ident, EI_NIDENT);
    w.e_type = h.e_type;
    w.e_machine = h.e_machine;
    w.e_version = h.e_version;
    w.e_entry = h.e_entry;
    w.e_phoff = h.e_phoff;
    w.e_shoff = h.e_shoff;
    w.e_flags = h.e_flags;
    w.e_ehsize = h.e_ehsize;
    w.e_phentsize = h.e_phentsize;
    w.e_phnum = h.e_phnum;
    w.e_shentsize = h.e_shentsize;
    w.e_shnum = h.e_shnum;
    w.e_shstrndx = h.e_shstrndx;
    return w;
}

Elf64_Shdr SectionHeader(const std::vector<unsigned char>& elf, const Elf64_Ehdr& header, unsigned i) {
    if (!Is32Bit(elf)) return At<Elf64_Shdr>(elf, header.e_shoff + i * sizeof(Elf64_Shdr));
    Elf32_Shdr s = At<Elf32_Shdr>(elf, header.e_shoff + i * sizeof(Elf32_Shdr));
    return Elf64_Shdr{s.sh_name, s.sh_type, s.sh_flags, s.sh_addr, s.sh_offset, s.sh_size,
                      s.sh_link, s.sh_info, s.sh_addralign, s.sh_entsize};
}

Elf64_Phdr ProgramHeader(const std::vector<unsigned char>& elf, const Elf64_Ehdr& header, unsigned i) {
    if (!Is32Bit(elf)) return At<Elf64_Phdr>(elf, header.e_phoff + i * sizeof(Elf64_Phdr));
    Elf32_Phdr p = At<Elf32_Phdr>(elf, header.e_phoff + i * sizeof(Elf32_Phdr));
    return Elf64_Phdr{p.p_type, p.p_flags, p.p_offset, p.p_vaddr, p.p_paddr, p.p_filesz, p.p_memsz, p.p_align};
}

// A symbol's name and value.
std::pair<uint32_t, uint64_t> Symbol(const std::vector<unsigned char>& elf, uint64_t at) {
    if (!Is32Bit(elf)) {
        Elf64_Sym s = At<Elf64_Sym>(elf, at);
        return {s.st_name, s.st_value};
    }
    Elf32_Sym s = At<Elf32_Sym>(elf, at);
    return {s.st_name, s.st_value};
}

}  // namespace

uint64_t SymbolValue(const std::vector<unsigned char>& elf, const std::string& wanted) {
    Elf64_Ehdr header = FileHeader(elf);
    uint64_t symbolSize = Is32Bit(elf) ? sizeof(Elf32_Sym) : sizeof(Elf64_Sym);
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr table = SectionHeader(elf, header, i);
        if (table.sh_type != SHT_SYMTAB) continue;
        const char* names = (const char*)elf.data() + SectionHeader(elf, header, table.sh_link).sh_offset;
        for (uint64_t at = table.sh_offset; at + symbolSize <= table.sh_offset + table.sh_size; at += symbolSize) {
            auto [name, value] = Symbol(elf, at);
            if (wanted == names + name) return value;
        }
    }
    return 0;
}

// The executable's loadable segments, after the checks that it can run on its own.
std::vector<Segment> LoadSegments(const std::vector<unsigned char>& elf, const std::string& what, Elf64_Ehdr& header) {
    if (elf.size() < sizeof(Elf64_Ehdr) || std::memcmp(elf.data(), ELFMAG, SELFMAG) != 0) Fail(what + ": not an ELF file");
    header = FileHeader(elf);
    bool machine = Is32Bit(elf) ? header.e_machine == EM_386
                                : header.e_machine == EM_X86_64 || header.e_machine == EM_AARCH64;
    if ((header.e_ident[EI_CLASS] != ELFCLASS64 && header.e_ident[EI_CLASS] != ELFCLASS32) ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || !machine || header.e_type != ET_EXEC)
        Fail(what + ": not a static x86-64, aarch64 or i386 executable");
    // Sections that would need start code that neither program has.
    if (header.e_shoff && header.e_shstrndx != SHN_UNDEF) {
        const char* names = (const char*)elf.data() + SectionHeader(elf, header, header.e_shstrndx).sh_offset;
        for (unsigned i = 0; i < header.e_shnum; ++i) {
            Elf64_Shdr s = SectionHeader(elf, header, i);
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
        s.header = ProgramHeader(elf, header, i);
        const Elf64_Phdr& p = s.header;
        if (p.p_type == PT_INTERP || p.p_type == PT_DYNAMIC || p.p_type == PT_TLS)
            Fail(what + ": program header type " + std::to_string(p.p_type) + ": must be static, without TLS");
        if (p.p_type != PT_LOAD) continue;
        if (p.p_offset + p.p_filesz > elf.size()) Fail(what + ": a segment runs past the file's end");
        s.bytes.assign(elf.begin() + (long)p.p_offset, elf.begin() + (long)(p.p_offset + p.p_filesz));
        segments.push_back(s);
    }
    if (segments.empty()) Fail(what + ": nothing to load");
    return segments;
}
