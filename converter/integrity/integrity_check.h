// The Converter's check at start that its own executable is unaltered.
#pragma once

// The file that is checked: the running program's own file unless a test
// names another one.
extern const char* IntegrityImagePath;

// Whether the file carries a valid seal over its loaded bytes
// (converter/integrity_seal.h), so that a stripped copy passes.
bool ExecutableIntact();

// Returns when the file carries a valid seal; otherwise
// shows a warning and ends the program with end code 3, the code of a
// program that refuses to start.
void IntegrityCheck();
