// The Converter program.
#include "converter/converter_run.h"
#include "platform/process.h"

int main(int argc, char** argv, char** envp) {
    ProcessStart(argc, argv, envp);
    return ConverterRun(argc, argv);
}
