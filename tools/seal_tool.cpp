// Build step after linking the Converter: writes the integrity seal into the
// executable, at the place of its variable BrevikonIntegritySeal. A file that
// already carries a valid seal is left alone, so the step may run more than
// once.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "converter/integrity/integrity_seal.h"
#include "tools/elf_reading.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s EXECUTABLE\n", argv[0]);
        return 2;
    }
    const char* path = argv[1];
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> elf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (elf.size() < sizeof(Elf64_Ehdr) || memcmp(elf.data(), ELFMAG, SELFMAG) != 0) {
        fprintf(stderr, "%s: not an ELF file\n", path);
        return 1;
    }
    uint64_t address = SymbolValue(elf, "BrevikonIntegritySeal");
    if (!address) {
        fprintf(stderr, "%s: no BrevikonIntegritySeal in the symbol table\n", path);
        return 1;
    }
    int fd = open(path, O_RDWR | O_CLOEXEC);
    seal::LoadMap map;
    uint64_t offset = 0, checksum = 0;
    if (fd < 0 || !seal::ReadLoadMap(fd, map)) {
        perror(path);
        return 1;
    }
    if (seal::SealMatches(fd, map, address)) return close(fd) == 0 ? 0 : 1;
    if (!seal::FileOffsetOf(map, address, seal::SealSize, offset) || !seal::LoadedChecksum(fd, map, offset, checksum) ||
        pwrite(fd, &checksum, seal::SealSize, (off_t)offset) != (ssize_t)seal::SealSize || close(fd) != 0) {
        perror(path);
        return 1;
    }
    return 0;
}
