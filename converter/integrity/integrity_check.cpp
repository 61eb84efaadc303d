#include "converter/integrity/integrity_check.h"

#include <fcntl.h>
#include <unistd.h>

#include "converter/batch/standard_error.h"
#include "converter/integrity/integrity_seal.h"
#include "platform/core/exit_path.h"
#include "platform/core/pc_colours.h"
#include "platform/core/process.h"
#include "platform/core/system_files.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"

const char* IntegrityImagePath = nullptr;

// The place of the seal, which the build writes into the file. The check
// reads the value from the file; the variable only reserves its bytes in the
// loaded data.
extern "C" {
__attribute__((used)) uint64_t BrevikonIntegritySeal = seal::Unsealed;
}

extern "C" char __executable_start[];  // the linker's mark of the load address

namespace {
constexpr int IntegrityEndCode = 3;

// The file to check, open: the one a test names, or the running program's
// own: /proc/self/exe, or, where that cannot be opened, the file of the name
// the program was started by (OwnPathBytes finds it without /proc too).
// byName tells the second.
int OpenImage(bool& byName) {
    byName = false;
    if (IntegrityImagePath) return open(IntegrityImagePath, O_RDONLY | O_CLOEXEC);
    int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    char path[OwnPathLimit];
    if (fd >= 0 || !OwnPathBytes(path, sizeof path)) return fd;
    byName = true;
    return open(path, O_RDONLY | O_CLOEXEC);
}
}  // namespace

// The seal's place as the file's program headers address it: its address in
// the running program less the load address, plus the address at which the
// file's first segment, the one holding the ELF header, is meant to be.
Integrity CheckExecutable() {
    bool byName;
    int fd = OpenImage(byName);
    if (fd < 0) return Integrity::Unchecked;
    seal::LoadMap map;
    Integrity result = seal::ReadLoadMap(fd, map) ? Integrity::Intact : Integrity::Altered;
    if (result == Integrity::Intact) {
        uint64_t first = 0;
        for (unsigned i = 0; i < map.count; ++i)
            if (map.segments[i].p_offset == 0) first = map.segments[i].p_vaddr;
        uint64_t address = (uint64_t)((uintptr_t)&BrevikonIntegritySeal - (uintptr_t)__executable_start) + first;
        // A file found by its name may be another program of that name (one
        // put in its place since the start): it is this program's own only
        // when it holds the seal that this program was loaded with.
        uint64_t offset = 0, stored = 0;
        uint64_t loaded = *(volatile uint64_t*)&BrevikonIntegritySeal;
        if (byName && !(seal::FileOffsetOf(map, address, seal::SealSize, offset) &&
                        pread(fd, &stored, seal::SealSize, (off_t)offset) == (ssize_t)seal::SealSize && stored == loaded))
            result = Integrity::Unchecked;
        else if (!seal::SealMatches(fd, map, address))
            result = Integrity::Altered;
    } else if (byName) {
        result = Integrity::Unchecked;  // not this program's file
    }
    close(fd);
    return result;
}

void IntegrityCheck() {
    Integrity integrity = CheckExecutable();
    // Said before the terminal is taken over: the note stays on the normal
    // screen, above what the dialogue leaves there.
    if (integrity == Integrity::Unchecked) WriteStandardError(UncheckedNote, sizeof UncheckedNote - 1);
    if (integrity != Integrity::Altered) return;

    // The message starts at the top so that it stays above the prompt.
    SetColourTextMode();
    SetTextColour(White);
    SetBackColour(Black);
    WriteChar(7);
    WriteText("Warnung: Die Programmdatei von Brevikon ist beschädigt oder verändert!"_cp);
    EndLine();
    WriteText("Aus Sicherheitsgründen wird das Programm nicht ausgeführt."_cp);
    EndLine();
    WriteText("Bitte eine unveränderte Kopie von Brevikon verwenden."_cp);
    EndLine();
    ExitProgram(IntegrityEndCode);
}
