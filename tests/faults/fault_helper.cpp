// A small program on the real terminal backend for the end-to-end tests of
// the fault report. It starts like the Converter, writes one line and then
// ends the way its parameter asks: "divide" (a division by zero), "stack" (a
// stack overflow), or the end code given as a number.
#include <stdlib.h>
#include <string.h>

#include "tests/faults/real_faults.h"

#include "faults/fault_handler.h"
#include "platform/core/exit_path.h"
#include "platform/core/process.h"
#include "toolkit/console.h"
#include "toolkit/toolkit_startup.h"

using namespace realfault;

namespace {

alignas(16) uint8_t arena[64 * 1024];

}  // namespace

int main(int argc, char** argv, char** envp) {
    ProcessStart(argc, argv, envp);
    ToolkitStart(arena, sizeof arena);
    InstallFaultExitHandler();
    WriteText("Rechne ..."_cp);
    EndLine();
    const char* what = argc > 1 ? argv[1] : "0";
    if (strcmp(what, "divide") == 0) ExitProgram(100 / zero);
    if (strcmp(what, "stack") == 0) ExitProgram(Recurse(0));
    ExitProgram(atoi(what));
}
