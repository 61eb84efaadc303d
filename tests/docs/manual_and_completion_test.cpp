// The manual pages (English and German) and the bash completion are written
// by hand; they name every option that --help shows, and no other, every
// encoding name and every machine that the command line offers. The pages
// the build makes of them carry the project's version.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "converter/batch/option_table.h"
#include "converter/encoding/text_encoding.h"
#include "project_version.h"
#include "tests/support/file_contents.h"

namespace {

const std::filesystem::path Docs = BREVIKON_DOCS;
const std::filesystem::path BuiltDocs = BREVIKON_BUILT_DOCS;
// The pages, each in its language's folder.
const char* const Languages[] = {"en", "de"};

// A roff line as the reader sees it: the font changes gone, "\-" a minus;
// a macro line's arguments joined, with blanks for .B and .I, without them
// for the alternating fonts (.BI, .BR, .IR, ...).
std::string Rendered(const std::string& line) {
    std::string text = line;
    if (!line.empty() && line[0] == '.') {
        size_t space = line.find(' ');
        std::string macro = line.substr(0, space);
        bool alternating = macro.size() == 3;
        text.clear();
        bool quoted = false, first = true;
        for (size_t i = space == std::string::npos ? line.size() : space + 1; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ' ' && !quoted) {
                if (!alternating && !first) text += ' ';
                first = true;
            } else {
                text += c;
                first = false;
            }
        }
    }
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\f") == 0) {
            i += 2;
        } else if (text.compare(i, 2, "\\-") == 0) {
            plain += '-';
            ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The words of a text: runs of letters, digits, "-" and "_".
std::set<std::string> Words(const std::string& text) {
    std::set<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (isalnum((unsigned char)c) || c == '-' || c == '_') {
            word += c;
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    return words;
}

// The tag of an option in the manual: "-o ZIEL, --output=ZIEL", "--wrap".
std::string ManualTag(const OptionEntry& entry) {
    std::string tag;
    if (entry.shortForm) tag = entry.shortForm + (entry.value ? std::string(" ") + entry.value : "");
    if (entry.longForm) {
        if (!tag.empty()) tag += ", ";
        tag += entry.longForm + (entry.value ? std::string("=") + entry.value : "");
    }
    return tag;
}

// The words that the completion offers for an option: "-o" and "--output=";
// none for "-o -" and "-", which are a value and a source.
std::vector<std::string> CompletionWords(const OptionEntry& entry) {
    std::vector<std::string> words;
    if (entry.name == OptionName::StandardOutput || entry.name == OptionName::StandardInput) return words;
    if (entry.shortForm) words.push_back(entry.shortForm);
    if (entry.longForm) words.push_back(entry.longForm + std::string(entry.value ? "=" : ""));
    return words;
}

std::vector<std::filesystem::path> ManualPages() {
    std::vector<std::filesystem::path> pages;
    for (const char* language : Languages) pages.push_back(Docs / language / "brevikon.1.in");
    return pages;
}

// The words of every list the completion offers ( -W '...' ), and of the
// one it offers for a word that begins with "-".
struct Offers {
    std::set<std::string> everywhere, options;
};
Offers CompletionOffers() {
    std::string script = ReadFile(Docs / "brevikon.bash-completion");
    Offers offers;
    size_t optionCase = script.find("$cur == -*");
    for (size_t at = 0; (at = script.find("-W '", at)) != std::string::npos;) {
        size_t end = script.find('\'', at + 4);
        std::string list = script.substr(at + 4, end - at - 4);
        std::set<std::string> words;
        for (size_t i = 0; i < list.size();) {
            size_t stop = list.find_first_of(" \n", i);
            if (stop == std::string::npos) stop = list.size();
            if (stop > i) words.insert(list.substr(i, stop - i));
            i = stop + 1;
        }
        offers.everywhere.insert(words.begin(), words.end());
        if (at > optionCase && offers.options.empty()) offers.options = words;
        at = end + 1;
    }
    return offers;
}

std::vector<const char*> OfferedEncodings() {
    std::vector<const char*> names;
    for (const NamedEncoding& n : TextEncodingNames)
        if (n.offered) names.push_back(n.name);
    return names;
}

std::vector<const char*> OwnMachineNames() {
    std::vector<const char*> names;
    for (const MachineName& m : MachineNames)
        if (std::string(m.name) == m.machine) names.push_back(m.name);
    return names;
}

TEST(ManualPage, DescribesEveryOptionOfTheHelpAndNoOther) {
    std::set<std::string> shown;
    for (const OptionEntry& entry : CommandLineOptions)
        if (!entry.help.empty()) shown.insert(ManualTag(entry));
    ASSERT_FALSE(ManualPages().empty());
    for (const auto& page : ManualPages()) {
        SCOPED_TRACE(page.string());
        std::vector<std::string> lines = Lines(ReadFile(page));
        std::set<std::string> tags;
        bool inOptions = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(".SH", 0) == 0) inOptions = lines[i] == ".SH OPTIONEN" || lines[i] == ".SH OPTIONS";
            if (inOptions && lines[i] == ".TP" && i + 1 < lines.size()) tags.insert(Rendered(lines[i + 1]));
        }
        EXPECT_EQ(tags, shown);
    }
}

TEST(ManualPage, BuiltPagesCarryTheProjectVersion) {
    for (const char* language : Languages) {
        SCOPED_TRACE(language);
        std::string page = ReadFile(BuiltDocs / language / "brevikon.1");
        std::string head = page.substr(0, page.find('\n'));
        EXPECT_EQ(head.rfind(".TH BREVIKON 1 ", 0), 0u) << head;
        EXPECT_NE(head.find(std::string("\"brevikon ") + ProjectVersion + "\""), std::string::npos) << head;
        EXPECT_EQ(page.find("@PROJECT_VERSION@"), std::string::npos) << "the placeholder is left";
    }
}

TEST(ManualPage, NamesEveryOfferedEncodingAndMachine) {
    for (const auto& page : ManualPages()) {
        SCOPED_TRACE(page.string());
        std::string text;
        for (const std::string& line : Lines(ReadFile(page))) text += Rendered(line) + "\n";
        std::set<std::string> words = Words(text);
        for (const char* name : OfferedEncodings()) EXPECT_TRUE(words.count(name)) << name;
        for (const char* name : OwnMachineNames()) EXPECT_TRUE(words.count(name)) << name;
    }
}

TEST(Completion, OffersEveryOptionOfTheHelpAndNoOther) {
    std::set<std::string> shown;
    for (const OptionEntry& entry : CommandLineOptions)
        if (!entry.help.empty())
            for (const std::string& word : CompletionWords(entry)) shown.insert(word);
    EXPECT_EQ(CompletionOffers().options, shown);
}

TEST(Completion, OffersEveryOfferedEncodingAndMachine) {
    Offers offers = CompletionOffers();
    for (const char* name : OfferedEncodings()) EXPECT_TRUE(offers.everywhere.count(name)) << name;
    for (const char* name : OwnMachineNames()) EXPECT_TRUE(offers.everywhere.count(name)) << name;
}

// The help of --arch is written by hand as well.
TEST(OptionTable, ArchHelpNamesEveryMachine) {
    for (const OptionEntry& entry : CommandLineOptions)
        if (entry.name == OptionName::Arch && !entry.help.empty()) {
            for (const char* name : OwnMachineNames()) EXPECT_NE(entry.help.find(name), std::string::npos) << name;
        }
}

TEST(OptionTable, EveryEncodingHasAnOfferedName) {
    std::set<TextEncoding> named, offered;
    for (const NamedEncoding& n : TextEncodingNames) {
        named.insert(n.encoding);
        if (n.offered) offered.insert(n.encoding);
    }
    EXPECT_EQ(offered, named);
}

}  // namespace
