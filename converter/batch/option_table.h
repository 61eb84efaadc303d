// Batch mode's command line as data. Each option is one entry, from which
// the parser's arrays (converter/batch/command_line.cpp) and the lines of
// --help (converter/batch/help_text.cpp) are made; the names --arch takes
// are one table too, and the encodings' names are in
// converter/encoding/text_encoding.h. The manual pages (docs/en, docs/de)
// and the bash completion in docs/ are written by hand, and a test holds
// them to these tables.
#pragma once
#include <stdint.h>
#include <span>
#include <string>

enum class OptionName : uint8_t {
    Output,
    Directory,
    Margin,
    TextColour,
    BarColour,
    Encoding,
    Wrap,
    Force,
    Arch,
    Quiet,
    Help,
    Version,
    EndOfOptions,    // "--": what follows is a source, also when it looks like an option
    StandardOutput,  // "-o -": the target is standard output
    StandardInput,   // "-" as a source: standard input
};

struct OptionEntry {
    OptionName name;
    const char* shortForm;  // "-o" (or what the parser reads itself: "--", "-o -", "-"); null for none
    const char* longForm;   // "--output"; null for none
    const char* value;      // the value's name ("ZIEL"); null when the option takes none
    // The option's lines in --help, "\n" between them; empty for another
    // spelling of the entry before it, which --help leaves out.
    std::string help;
};

// In the order of --help.
extern const std::span<const OptionEntry> CommandLineOptions;

// The machines --arch knows: each under its own name, which the help and
// the manual page offer, and under those that uname -m or Debian give it;
// and whether its files are programs named NAME.EXE (Windows and DOS find
// programs by that extension).
struct MachineName {
    const char* name;
    const char* machine;  // its own name
    bool exeFile = false;
};
inline constexpr MachineName MachineNames[] = {
    {"x86-64", "x86-64"}, {"x86_64", "x86-64"},        {"amd64", "x86-64"}, {"aarch64", "aarch64"},
    {"arm64", "aarch64"}, {"windows", "windows", true}, {"win64", "windows", true}, {"dos", "dos", true},
};

// The machines' own names, ", " between them.
std::string KnownMachines();
