// --help as the option table makes it: every option that has help heads a
// line of its own, and no line is wider than the 80 columns of a terminal.
#include <gtest/gtest.h>

#include <string>

#include "converter/batch/help_text.h"
#include "converter/batch/option_table.h"

namespace {

TEST(HelpText, EveryOptionHeadsALineAndEveryLineFitsEightyColumns) {
    std::string help = HelpText();
    for (const OptionEntry& entry : CommandLineOptions) {
        if (entry.help.empty()) continue;
        std::string first = entry.help.substr(0, entry.help.find('\n'));
        std::string forms = entry.longForm ? entry.longForm : entry.shortForm;
        if (entry.longForm && entry.value) forms += std::string("=") + entry.value;
        size_t at = help.find(forms + " ");
        ASSERT_NE(at, std::string::npos) << forms;
        size_t lineEnd = help.find('\n', at);
        EXPECT_EQ(help.substr(lineEnd - first.size(), first.size()), first) << forms;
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
