// The seal of the Converter's executable: a checksum of the bytes that the
// loader maps, the file bytes of every loadable segment, kept in the
// Converter's own data (the 8-byte variable BrevikonIntegritySeal). Stripping
// (strip, install -s, a packager's automatic strip) removes only what is not
// loaded, the symbols, debugging sections and section names, and rewrites the
// section-table fields of the ELF header; so those fields and the seal's own
// bytes are left out, and every other byte of code and data counts. The
// build-time tool writes the seal into the linked file; the check at start
// recomputes it from the program's file. Shared by both.
#pragma once
#include <elf.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

namespace seal {

// The value of an unsealed file: the tool has not run yet.
inline constexpr uint64_t Unsealed = 0x6c61657365636e75ull;
inline constexpr unsigned SealSize = 8;

// 64-bit FNV-1a. Every step is a bijection of the state for a given byte, so
// any change of a single byte changes the result.
inline constexpr uint64_t ChecksumStart = 0xcbf29ce484222325ull;
inline uint64_t Checksum(uint64_t state, const unsigned char* bytes, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i) {
        state ^= bytes[i];
        state *= 0x100000001b3ull;
    }
    return state;
}

// The loadable segments of a 64-bit ELF file, in the order of its program
// header table.
struct LoadMap {
    static constexpr unsigned MaxSegments = 16;
    Elf64_Phdr segments[MaxSegments];
    unsigned count = 0;
};

inline bool ReadLoadMap(int fd, LoadMap& map) {
    Elf64_Ehdr h;
    if (pread(fd, &h, sizeof h, 0) != (ssize_t)sizeof h || memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 ||
        h.e_ident[EI_CLASS] != ELFCLASS64 || h.e_phentsize != sizeof(Elf64_Phdr))
        return false;
    map.count = 0;
    for (unsigned i = 0; i < h.e_phnum; ++i) {
        Elf64_Phdr p;
        if (pread(fd, &p, sizeof p, (off_t)(h.e_phoff + i * sizeof p)) != (ssize_t)sizeof p) return false;
        if (p.p_type != PT_LOAD) continue;
        if (map.count == LoadMap::MaxSegments) return false;
        map.segments[map.count++] = p;
    }
    return map.count > 0;
}

// The file offset of a loaded address that has file bytes behind it.
inline bool FileOffsetOf(const LoadMap& map, uint64_t address, uint64_t size, uint64_t& offset) {
    for (unsigned i = 0; i < map.count; ++i) {
        const Elf64_Phdr& p = map.segments[i];
        if (address >= p.p_vaddr && address + size <= p.p_vaddr + p.p_filesz) {
            offset = p.p_offset + (address - p.p_vaddr);
            return true;
        }
    }
    return false;
}

// The checksum of the loaded bytes of the file, the seal at sealOffset and
// the section-table fields of the ELF header read as zeros.
inline bool LoadedChecksum(int fd, const LoadMap& map, uint64_t sealOffset, uint64_t& result) {
    struct Range {
        uint64_t from, to;
    };
    const Range zeroed[] = {
        {offsetof(Elf64_Ehdr, e_shoff), offsetof(Elf64_Ehdr, e_shoff) + 8},
        {offsetof(Elf64_Ehdr, e_shentsize), sizeof(Elf64_Ehdr)},  // e_shentsize, e_shnum, e_shstrndx
        {sealOffset, sealOffset + SealSize},
    };
    static unsigned char block[1 << 16];
    uint64_t state = ChecksumStart;
    for (unsigned i = 0; i < map.count; ++i) {
        uint64_t at = map.segments[i].p_offset, end = at + map.segments[i].p_filesz;
        while (at < end) {
            uint64_t want = end - at < sizeof block ? end - at : sizeof block;
            ssize_t got = pread(fd, block, want, (off_t)at);
            if (got <= 0) return false;
            for (const Range& z : zeroed)
                for (uint64_t b = z.from > at ? z.from : at; b < z.to && b < at + (uint64_t)got; ++b) block[b - at] = 0;
            state = Checksum(state, block, (unsigned long)got);
            at += (uint64_t)got;
        }
    }
    result = state;
    return true;
}

// Whether the seal of the open file, at the given loaded address, matches its
// loaded bytes.
inline bool SealMatches(int fd, const LoadMap& map, uint64_t sealAddress) {
    uint64_t offset = 0, stored = 0, actual = 0;
    return FileOffsetOf(map, sealAddress, SealSize, offset) &&
           pread(fd, &stored, SealSize, (off_t)offset) == (ssize_t)SealSize &&
           LoadedChecksum(fd, map, offset, actual) && stored == actual;
}

}  // namespace seal
