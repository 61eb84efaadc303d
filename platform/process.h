// The running program's process: parameters, environment, own file.
#pragma once

// Program start: the arguments and environment as the loader passed them.
void ProcessStart(int argc, char** argv, char** envp);
