#include "converter/batch/command_line.h"

#include <getopt.h>
#include <string.h>

#include "converter/batch/option_table.h"
#include "converter/writer/self_listing_file.h"
#include "toolkit/string_utils.h"

namespace {

// Exactly two hexadecimal digits, as the dialogue echoes the text colour;
// its "$" may stand in front.
bool ParseColour(const char* text, uint8_t& colour) {
    if (*text == '$') ++text;
    unsigned value = 0;
    int digits = 0;
    for (; *text; ++text, ++digits) {
        unsigned d = HexDigitValue((uint8_t)*text);
        if (d > 15) return false;
        value = value * 16 + d;
    }
    if (digits != 2) return false;
    colour = (uint8_t)value;
    return true;
}

// Decimal digits only, 0 to 20.
bool ParseMargin(const char* text, unsigned& margin) {
    unsigned value = 0;
    int digits = 0;
    for (; *text; ++text, ++digits) {
        if (*text < '0' || *text > '9' || digits >= 3) return false;
        value = value * 10 + (unsigned)(*text - '0');
    }
    if (digits == 0 || value > MaxMargin) return false;
    margin = value;
    return true;
}

Command Usage(std::string problem) { return Command{CommandKind::UsageError, {}, std::move(problem)}; }

std::string Quoted(const std::string& text) { return "»" + text + "«"; }

// getopt's arrays, made from the table: a short option gives its letter, a
// long one without a letter 256 and the place of the first entry of its
// name, the same for every spelling (so that an abbreviation that fits
// "--text-colour" and "--text-color" is no ambiguity).
struct GetoptArrays {
    std::string shortOptions = ":";  // leading ":" reports a missing value apart from an unknown option
    std::vector<option> longOptions;
};
constexpr int LongOnly = 256;

// The letter of a short option that getopt scans ("-o"), or 0 ("--", none).
char ShortLetter(const OptionEntry& entry) {
    const char* s = entry.shortForm;
    return s && s[0] == '-' && s[1] && s[1] != '-' && !s[2] ? s[1] : 0;
}

int GetoptValue(const OptionEntry& entry) {
    if (char letter = ShortLetter(entry)) return letter;
    int first = 0;
    while (CommandLineOptions[(size_t)first].name != entry.name) ++first;
    return LongOnly + first;
}

const GetoptArrays& Arrays() {
    static GetoptArrays arrays = [] {
        GetoptArrays a;
        for (const OptionEntry& entry : CommandLineOptions) {
            if (char letter = ShortLetter(entry)) {
                a.shortOptions += letter;
                if (entry.value) a.shortOptions += ':';
            }
            if (entry.longForm)
                a.longOptions.push_back(
                    {entry.longForm + 2, entry.value ? required_argument : no_argument, nullptr, GetoptValue(entry)});
        }
        a.longOptions.push_back({nullptr, 0, nullptr, 0});
        return a;
    }();
    return arrays;
}

// The entry of what getopt gave.
const OptionEntry& EntryOf(int c) {
    if (c >= LongOnly) return CommandLineOptions[(size_t)(c - LongOnly)];
    size_t i = 0;
    while (ShortLetter(CommandLineOptions[i]) != c) ++i;
    return CommandLineOptions[i];
}

// The option as the user wrote it, for messages.
std::string OptionAsWritten(int c, const char* argument, bool longForm) {
    if (longForm) {
        std::string s = argument;
        return s.substr(0, s.find('='));
    }
    return std::string("-") + (char)c;
}

// Whether the refused argument is a long option without a value that was
// given one ("--force=yes").
bool TakesNoValue(int c, const char* argument) {
    if (c == 0 || argument[0] != '-' || argument[1] != '-' || !strchr(argument, '=')) return false;
    std::string name(argument + 2, strchr(argument, '='));
    for (const option* o = Arrays().longOptions.data(); o->name; ++o)
        if (name == o->name && o->has_arg == no_argument && o->val == c) return true;
    return false;
}

}  // namespace

std::string MachineByName(const std::string& name) {
    std::string n = name;
    for (char& c : n)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    for (const MachineName& m : MachineNames)
        if (n == m.name) return m.machine;
    return {};
}

bool ChoosesBatchMode(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-') return true;
    return false;
}

Command ParseCommandLine(int argc, char** argv) {
    if (!ChoosesBatchMode(argc, argv)) return Command{CommandKind::Dialogue, {}, {}};
    Command command{CommandKind::Convert, {}, {}};
    BatchOptions& o = command.options;
    bool help = false, version = false;

    optind = 0;  // a fresh scan, also when called again
    opterr = 0;
    const GetoptArrays& arrays = Arrays();
    for (;;) {
        int c = getopt_long(argc, argv, arrays.shortOptions.c_str(), arrays.longOptions.data(), nullptr);
        if (c == -1) break;
        // After a refused long option, or a value missing at the end, the
        // scan stands behind the argument that was refused.
        const char* argument = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        bool longForm = argument[0] == '-' && argument[1] == '-';
        if (c == ':')
            return Usage("Option " + Quoted(OptionAsWritten(optopt, argument, longForm)) + " braucht einen Wert");
        if (c == '?') {
            if (TakesNoValue(optopt, argument))
                return Usage("Option " + Quoted(OptionAsWritten(optopt, argument, true)) + " nimmt keinen Wert");
            // An unknown long option leaves optopt 0; a short one may stand
            // inside a bundle, where the scan has not moved on yet.
            return Usage("unbekannte Option " + Quoted(OptionAsWritten(optopt, argument, optopt == 0)));
        }
        switch (EntryOf(c).name) {
        case OptionName::Output:
            o.output = optarg;
            if (o.output.empty()) return Usage("das Ziel von -o ist leer");
            break;
        case OptionName::Directory:
            o.directory = optarg;
            if (o.directory.empty()) return Usage("das Verzeichnis von -d ist leer");
            break;
        case OptionName::Margin:
            if (!ParseMargin(optarg, o.margin))
                return Usage("Rand " + Quoted(optarg) + ": erlaubt sind die Zahlen 0 bis 20");
            break;
        case OptionName::TextColour:
        case OptionName::BarColour:
            if (!ParseColour(optarg, EntryOf(c).name == OptionName::TextColour ? o.textColour : o.helpColour))
                return Usage("Farbe " + Quoted(optarg) + ": erwartet sind zwei Hex-Ziffern wie 1E");
            break;
        case OptionName::Encoding:
            if (!TextEncodingFromName(optarg, o.encoding))
                return Usage("unbekannte Kodierung " + Quoted(optarg) + " (bekannt: " + TextEncodingChoices() + ")");
            break;
        case OptionName::Arch:
            o.machine = MachineByName(optarg);
            if (o.machine.empty())
                return Usage("unbekannte Maschine " + Quoted(optarg) + " (bekannt: " + KnownMachines() + ")");
            break;
        case OptionName::Wrap:
            o.wrap = true;
            break;
        case OptionName::Force:
            o.force = true;
            break;
        case OptionName::Quiet:
            o.quiet = true;
            break;
        case OptionName::Help:
            help = true;
            break;
        case OptionName::Version:
            version = true;
            break;
        case OptionName::EndOfOptions:  // getopt's own
        case OptionName::StandardOutput:  // the value of -o
        case OptionName::StandardInput:  // a source
            break;
        }
    }
    if (help) return Command{CommandKind::Help, {}, {}};
    if (version) return Command{CommandKind::Version, {}, {}};
    for (int i = optind; i < argc; ++i) o.sources.push_back(argv[i]);
    if (o.sources.empty()) return Usage("keine Quelldatei angegeben");
    for (const std::string& source : o.sources)
        if (source == StandardStreamPath && o.output.empty())
            return Usage("die Standardeingabe als Quelle braucht ein Ziel mit -o");
    if (!o.output.empty() && o.sources.size() > 1) return Usage("-o gilt für genau eine Quelldatei");
    if (!o.output.empty() && !o.directory.empty()) return Usage("-o und -d schließen einander aus");
    return command;
}

std::string DefaultTarget(const std::string& source, const std::string& directory, const std::string& machine) {
    size_t slash = source.rfind('/');
    std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    name.resize(dot);
    for (const MachineName& m : MachineNames)
        if (machine == m.machine && m.exeFile) {
            for (char& c : name)
                if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
            name += ".EXE";
            break;
        }
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}
