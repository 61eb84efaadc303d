// --help as the option table makes it: every option that has help heads a
// line of its own, and no line is wider than the 80 columns of a terminal.
#include <gtest/gtest.h>

#include <string>

#include "converter/batch/help_text.h"
#include "converter/batch/option_table.h"

namespace {

// Where the options' help begins.
constexpr size_t HelpColumn = 25;

// The line whose forms, left of the help column, are the option's: "--wrap"
// alone or behind "-w, "; "-" is its own line and no end of "-o -".
std::string OptionLine(const std::string& help, const std::string& forms) {
    size_t start = 0;
    for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = help.substr(start, end - start);
        std::string head = line.substr(0, HelpColumn);
        head.erase(0, head.find_first_not_of(' '));
        head.erase(head.find_last_not_of(' ') + 1);
        if (head == forms || (head.size() > forms.size() + 2 && head.ends_with(", " + forms))) return line;
    }
    return {};
}

TEST(HelpText, EveryOptionHeadsALineAndEveryLineFitsEightyColumns) {
    std::string help = HelpText();
    for (const OptionEntry& entry : CommandLineOptions) {
        if (entry.help.empty()) continue;
        std::string first = entry.help.substr(0, entry.help.find('\n'));
        std::string forms = entry.longForm ? entry.longForm : entry.shortForm;
        if (entry.longForm && entry.value) forms += std::string("=") + entry.value;
        std::string line = OptionLine(help, forms);
        ASSERT_FALSE(line.empty()) << forms;
        EXPECT_EQ(line.substr(HelpColumn), first) << forms;
    }
    size_t start = 0;
    for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = help.substr(start, end - start);
        size_t width = 0;
        for (unsigned char c : line) width += (c & 0xC0) != 0x80;
        EXPECT_LE(width, 80u) << line;
    }
}

}  // namespace
