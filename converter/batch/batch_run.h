// Batch mode: conversions without a screen, for scripts. Nothing is asked and
// nothing touches the terminal; every message goes to standard error as
// "brevikon: NAME: reason". The same writer as the dialogue writes the files.
#pragma once
#include "converter/batch/command_line.h"

// The Converter's run when the command line holds an option: --help,
// --version, a usage error, or the conversions after the integrity check.
// Gives the end code: 0 all written, 1 a source failed, 2 usage error,
// 3 altered executable or too little memory.
int BatchMain(int argc, char** argv);

// Every source in turn; 0 when all were written, 1 when any failed.
int BatchConvert(const BatchOptions& options);

// The dialogue was chosen but standard input (`input`) or standard output
// is no terminal: says so and points to --help. Gives end code 2. Without a
// terminal at the output the dialogue would wait for keys on a screen that
// nobody sees.
int RefuseDialogueWithoutTerminal(bool input);
