// The Converter's check at start that its own executable is unaltered.
#pragma once
#include <stdint.h>

// The file that is checked: the running program's own file unless a test
// names another one.
extern const char* IntegrityImagePath;

enum class Integrity : uint8_t {
    Intact,     // the file carries a valid seal over its loaded bytes
    Altered,    // it does not: a byte of code or data changed, or it was cut short
    Unchecked,  // the own file cannot be found or opened (a system without
                // /proc, a file the user may run but not read): nothing is known
};

// Whether the file carries a valid seal over its loaded bytes
// (converter/integrity_seal.h), so that a stripped copy passes.
Integrity CheckExecutable();

// What is said when the check cannot run, a line for standard error; the
// program goes on.
inline constexpr char UncheckedNote[] =
    "brevikon: Die Programmdatei von Brevikon kann nicht gelesen werden; sie wird nicht auf Veränderungen geprüft.\n";

// Returns when the file carries a valid seal, or, with UncheckedNote on
// standard error, when it cannot be checked; otherwise shows a warning and
// ends the program with end code 3, the code of a program that refuses to
// start.
void IntegrityCheck();
