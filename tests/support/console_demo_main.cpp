// brevikon-demo: the console demo on the real terminal.
#include "tests/support/console_demo.h"
#include "platform/core/exit_path.h"
#include "platform/core/process.h"

int main(int argc, char** argv, char** envp) {
    ProcessStart(argc, argv, envp);
    ExitProgram(ConsoleDemo(argc, argv));
}
