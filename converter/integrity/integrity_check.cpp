#include "converter/integrity/integrity_check.h"

#include <fcntl.h>
#include <unistd.h>

#include "converter/integrity/integrity_seal.h"
#include "platform/core/exit_path.h"
#include "platform/core/pc_colours.h"
#include "toolkit/console.h"
#include "toolkit/screen_utils.h"

const char* IntegrityImagePath = "/proc/self/exe";

// The place of the seal, which the build writes into the file. The check
// reads the value from the file; the variable only reserves its bytes in the
// loaded data.
extern "C" {
__attribute__((used)) uint64_t BrevikonIntegritySeal = seal::Unsealed;
}

extern "C" char __executable_start[];  // the linker's mark of the load address

namespace {
constexpr int IntegrityEndCode = 3;
}

// The seal's place as the file's program headers address it: its address in
// the running program less the load address, plus the address at which the
// file's first segment, the one holding the ELF header, is meant to be.
bool ExecutableIntact() {
    int fd = open(IntegrityImagePath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    seal::LoadMap map;
    bool intact = seal::ReadLoadMap(fd, map);
    if (intact) {
        uint64_t first = 0;
        for (unsigned i = 0; i < map.count; ++i)
            if (map.segments[i].p_offset == 0) first = map.segments[i].p_vaddr;
        uint64_t address = (uint64_t)((uintptr_t)&BrevikonIntegritySeal - (uintptr_t)__executable_start) + first;
        intact = seal::SealMatches(fd, map, address);
    }
    close(fd);
    return intact;
}

void IntegrityCheck() {
    if (ExecutableIntact()) return;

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
