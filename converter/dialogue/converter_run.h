// The run of the Converter: start-up, the names from the command line or the
// dialogue, the checks, the writing of the self-listing file, the final
// report and the settings. One straight sequence; every failure ends it with
// a fixed end code.
#pragma once
#include <stdint.h>
#include <string>
#include "platform/core/counted_string.h"

// The free bytes on the file system that holds the named directory; -1 when
// that cannot be told. The free-space check asks it; tests put in their own.
extern int64_t (*MeasureFreeBytes)(const std::string& directory);
// Room that the written file needs beyond the size of its source.
inline constexpr int64_t SpaceBeyondSource = 17000;

// The whole run, from the start-up to the end code; never returns.
int ConverterRun(int argc, char** argv);
