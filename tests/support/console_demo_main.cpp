// brevikon-demo: the console demo on the real terminal.
#include "tests/support/console_demo.h"
#include "platform/exit_path.h"
#include "platform/process.h"

int main(int argc, char** argv, char** envp) {
    ProcessStart(argc, argv, envp);
    ExitProgram(ConsoleDemo(argc, argv));
}
