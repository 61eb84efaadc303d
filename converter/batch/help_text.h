// The texts of --help and --version.
#pragma once
#include <string>

// Usage of both modes, the options with their defaults, the end codes.
std::string HelpText();
std::string VersionText();
