// The texts of --help and --version (the project's version, in the GNU form:
// name and version, then the copyright and the licence).
#pragma once
#include <string>

// Usage of both modes, the options with their defaults, the end codes.
std::string HelpText();
std::string VersionText();
