// How the image tool gives up: one line on standard error, exit status 1,
// which fails the build step.
#pragma once
#include <string>

[[noreturn]] void Fail(const std::string& message);
