/*
 * Keeps the loader's argument and environment pointers themselves, copying no strings.
 */
#include "process.h"

namespace {
int argCount = 0;
char** argValues = nullptr;
char** environment = nullptr;
}  // namespace

void ProcessStart(int argc, char** argv, char** envp) {
    argCount = argc;
    argValues = argv;
    environment = envp;
}
