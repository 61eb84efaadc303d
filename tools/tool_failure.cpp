/*
 * Prints the message, then leaves through exit, skipping the callers' local destructors.
 */
#include "tools/tool_failure.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "viewer image: %s\n", message.c_str());
    std::exit(1);
}
