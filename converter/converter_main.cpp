// The Converter program: the interactive dialogue, or batch mode
// when the command line holds an option.
#include <unistd.h>

#include "converter/batch/batch_run.h"
#include "converter/dialogue/converter_run.h"
#include "platform/core/process.h"

int main(int argc, char** argv, char** envp) {
    ProcessStart(argc, argv, envp);
    if (ChoosesBatchMode(argc, argv)) return BatchMain(argc, argv);
    if (!isatty(STDIN_FILENO)) return RefuseDialogueWithoutTerminal(true);
    if (!isatty(STDOUT_FILENO)) return RefuseDialogueWithoutTerminal(false);
    return ConverterRun(argc, argv);
}
