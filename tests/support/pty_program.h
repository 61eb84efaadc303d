// A program on a pseudo-terminal of its own, for tests that need the bytes a
// program writes to its terminal (which tmux turns into a screen and does
// not show): input written in, output collected, the exit status.
//
// Input can be queued before the program starts: the terminal is put into
// raw mode (so that nothing is echoed or held for a line end) and the
// program is started only once all of the bytes are in the terminal's input
// queue, so that its first look for input finds them all, however fast or
// slow the machine is (at most 4,095 bytes: the queue's size).
//
// Whatever happens in the test, the destructor ends the program (SIGKILL)
// and waits for it.
//
//   PtyProgram program({path}, "\x1b[B\x1b[B");  // two Down keys waiting at start
//   ASSERT_TRUE(program.WaitFor("Zeile 25"));
//   program.Write("\x1b");
//   int status = program.Finish();
//   ... program.output ...
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class PtyProgram {
public:
    // Starts args[0] (found along PATH) with its arguments on a terminal of this size,
    // TERM, NO_COLOR and COLORTERM removed and `environment` ("NAME=value")
    // added.
    explicit PtyProgram(const std::vector<std::string>& args, const std::string& queuedInput = "",
                        const std::vector<std::string>& environment = {"TERM=xterm"}, int columns = 80, int rows = 25);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // Writes bytes to the program's terminal input.
    void Write(const std::string& bytes);
    // Collects output until what came after its first `from` bytes holds the
    // text (anything, for an empty text); false after the timeout or once
    // the program has ended without it.
    bool WaitFor(const std::string& text, int timeoutMs = 10000, size_t from = 0);
    // Collects output until the program ends (or the timeout passes: it is
    // then killed); gives its exit status, 128 + n for signal n.
    int Finish(int timeoutMs = 10000);

    std::string output;  // everything the program wrote so far

private:
    // Reads what is there within the timeout; false once the program has
    // ended (its side of the terminal closed).
    bool Collect(int timeoutMs);

    int master_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
};

// A program on a pseudo-terminal of 80 × 25: everything it writes, and its
// exit status. Input is written to the terminal once the program has
// written something.
struct PtyRun {
    std::string output;
    int status;
};
PtyRun RunOnPty(const std::vector<std::string>& args, const std::string& input = "",
                const std::vector<std::string>& environment = {"TERM=xterm"});
