// The Converter's command line. Without an option the arguments are the
// dialogue's [InFile] [OutFile]; any argument that starts with "-" chooses
// batch mode, `brevikon [OPTIONS] SOURCE...`, which converts without a
// screen. Options follow the GNU conventions: short ones may be bundled (-fq)
// and take their value attached or as the next argument, long ones take it
// after "=" or as the next argument, options and sources may be mixed, and
// "--" ends the options so that a source may look like one. "-" is standard
// input as the source (which then needs -o) and standard output as the
// target of -o.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "converter/dialogue/settings_file.h"
#include "converter/encoding/text_encoding.h"

// Batch mode's choices. The defaults are fixed: they never come from the
// settings file, so that a script writes the same file everywhere.
struct BatchOptions {
    std::vector<std::string> sources;  // as given (UTF-8 file-system names)
    std::string output;                // -o: the one source's target, used exactly as given ("-": standard output)
    std::string directory;             // -d: where targets without -o go; empty: the current directory
    unsigned margin = 0;
    uint8_t textColour = DefaultTextColour;
    uint8_t helpColour = DefaultHelpColour;
    TextEncoding encoding = TextEncoding::Detect;
    std::string machine;  // --arch: whose Viewer the targets carry (MachineNames); empty: this machine's
    bool wrap = false;
    bool force = false;
    bool quiet = false;
};

enum class CommandKind : uint8_t { Dialogue, Help, Version, Convert, UsageError };

struct Command {
    CommandKind kind;
    BatchOptions options;  // for Convert
    std::string problem;   // for UsageError: what is wrong, in German, one line
};

// The machine that --arch names, under its own name or another it is known
// by, in any case (MachineNames: "x86_64", "amd64", "arm64", "win64"): its
// own name ("x86-64", "aarch64", "windows", "dos"); empty when the name is
// none of them.
std::string MachineByName(const std::string& name);

// Whether the arguments choose batch mode.
bool ChoosesBatchMode(int argc, char** argv);

// Reads the arguments (argv[0] is the program). May reorder argv, as GNU
// option parsing does.
Command ParseCommandLine(int argc, char** argv);

// The target of a source without -o: its file name without its last
// extension, in the directory (none: the current directory); for a machine
// whose files are programs named NAME.EXE (Windows, DOS), that name upper-cased
// with .EXE. Empty when the file name has no extension; a leading dot
// (".profile") is none.
std::string DefaultTarget(const std::string& source, const std::string& directory, const std::string& machine = "");
