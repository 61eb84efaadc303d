// The fault report of the real program on the terminal backend, with
// standard input and output as pipes: what the program leaves on the screen
// is written plain to standard output at its end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>

namespace {

struct HelperEnd {
    int code;  // exit status, or 1000 + signal number
    std::string output;
};

HelperEnd RunHelper(const std::string& what, const std::string& input) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return {-1, ""};
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl(FAULT_HELPER, FAULT_HELPER, what.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // A program that ends without reading may close its input first: the
    // write then fails with EPIPE, which is no fault of the program.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty()) (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    HelperEnd end{-1, ""};
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) end.output.append(buffer, (size_t)n);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    end.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    return end;
}

std::string Report(int code, const std::string& description, const std::string& typed) {
    const std::string pointer = "[0-9A-F]{4}:[0-9A-F]{4}";
    return "\nK7-Compiler v\\[1\\.1\\]: RunTime Error " + std::to_string(code) + " at " + pointer +
           "\nTyp of error: " + description + "\n\nSystem abandoned, PC: \\$" + pointer +
           "\nExit procedurechain : \\$0000:0000\nHeap origin at      : \\$" + pointer +
           "\nHeap pointer at     : \\$" + pointer + "\nMax\\. free memory    : [0-9]+\n\n" +
           "Hit the \\[ENTER\\] key to quit to system\\." + typed + "\n";
}

TEST(FaultHelper, RealFaultsShowTheReportAndEndWithThreeAfterEnter) {
    struct {
        const char* what;
        int code;
        const char* description;
    } cases[] = {{"divide", 200, "Division by zero!"}, {"stack", 202, "Stack overflow error!"}};
    for (auto& c : cases) {
        HelperEnd end = RunHelper(c.what, "ok\rmore\r");
        EXPECT_EQ(end.code, 3) << c.what;
        EXPECT_TRUE(std::regex_match(end.output, std::regex(Report(c.code, c.description, "ok"))))
            << c.what << ":\n" << end.output;
    }
}

TEST(FaultHelper, InputThatEndsAtThePromptStillEndsWithThree) {
    HelperEnd end = RunHelper("divide", "");
    EXPECT_EQ(end.code, 3);
    EXPECT_TRUE(std::regex_search(end.output, std::regex("RunTime Error 200 at ")));
    EXPECT_TRUE(std::regex_search(end.output, std::regex("Hit the \\[ENTER\\] key to quit to system\\.")));
}

TEST(FaultHelper, OrderlyEndCodesShowNothing) {
    for (int code : {0, 1, 2, 3, 255}) {
        HelperEnd end = RunHelper(std::to_string(code), "\r");
        EXPECT_EQ(end.code, code);
        EXPECT_EQ(end.output, "Rechne ...\n") << "end code " << code;
    }
}

}  // namespace
