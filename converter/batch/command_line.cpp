#include "converter/batch/command_line.h"

#include <getopt.h>
#include <string.h>

#include "converter/writer/self_listing_file.h"
#include "converter/writer/viewer_machine.h"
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

enum LongOnly { TextColourOption = 256, BarColourOption, HelpOption, VersionOption, ArchOption };

const option LongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"directory", required_argument, nullptr, 'd'},
    {"margin", required_argument, nullptr, 'm'},
    {"text-colour", required_argument, nullptr, TextColourOption},
    {"text-color", required_argument, nullptr, TextColourOption},
    {"bar-colour", required_argument, nullptr, BarColourOption},
    {"bar-color", required_argument, nullptr, BarColourOption},
    {"encoding", required_argument, nullptr, 'e'},
    {"wrap", no_argument, nullptr, 'w'},
    {"force", no_argument, nullptr, 'f'},
    {"quiet", no_argument, nullptr, 'q'},
    {"arch", required_argument, nullptr, ArchOption},
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};
// Leading ":" reports a missing value apart from an unknown option.
constexpr char ShortOptions[] = ":o:d:m:e:wfq";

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
    for (const option* o = LongOptions; o->name; ++o)
        if (name == o->name && o->has_arg == no_argument && o->val == c) return true;
    return false;
}

}  // namespace

std::string MachineByName(const std::string& name) {
    std::string n = name;
    for (char& c : n)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    for (const MachineName& m : MachineNames)
        if (n == m.name || (m.other[0] && n == m.other[0]) || (m.other[1] && n == m.other[1])) return m.name;
    return {};
}

std::string MachineChoices(const char* last) {
    std::string list;
    unsigned count = sizeof MachineNames / sizeof *MachineNames;
    for (unsigned i = 0; i < count; ++i)
        list += (i == 0 ? "" : i + 1 == count ? last : ", ") + std::string(MachineNames[i].name);
    return list;
}

bool ChoosesBatchMode(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-' && argv[i][1] != 0) return true;
    return false;
}

Command ParseCommandLine(int argc, char** argv) {
    if (!ChoosesBatchMode(argc, argv)) return Command{CommandKind::Dialogue, {}, {}};
    Command command{CommandKind::Convert, {}, {}};
    BatchOptions& o = command.options;
    bool help = false, version = false;

    optind = 0;  // a fresh scan, also when called again
    opterr = 0;
    for (;;) {
        int c = getopt_long(argc, argv, ShortOptions, LongOptions, nullptr);
        if (c == -1) break;
        // After a refused long option, or a value missing at the end, the
        // scan stands behind the argument that was refused.
        const char* argument = optind > 0 && optind <= argc ? argv[optind - 1] : "";
        bool longForm = argument[0] == '-' && argument[1] == '-';
        switch (c) {
        case 'o':
            o.output = optarg;
            if (o.output.empty()) return Usage("das Ziel von -o ist leer");
            break;
        case 'd':
            o.directory = optarg;
            if (o.directory.empty()) return Usage("das Verzeichnis von -d ist leer");
            break;
        case 'm':
            if (!ParseMargin(optarg, o.margin))
                return Usage("Rand " + Quoted(optarg) + ": erlaubt sind die Zahlen 0 bis 20");
            break;
        case TextColourOption:
        case BarColourOption:
            if (!ParseColour(optarg, c == TextColourOption ? o.textColour : o.helpColour))
                return Usage("Farbe " + Quoted(optarg) + ": erwartet sind zwei Hex-Ziffern wie 1E");
            break;
        case 'e':
            if (!TextEncodingFromName(optarg, o.encoding))
                return Usage("unbekannte Kodierung " + Quoted(optarg) + " (bekannt: " + TextEncodingChoices + ")");
            break;
        case ArchOption:
            o.machine = MachineByName(optarg);
            if (o.machine.empty()) return Usage("unbekannte Maschine " + Quoted(optarg) + " (bekannt: " + MachineChoices(", ") + ")");
            break;
        case 'w':
            o.wrap = true;
            break;
        case 'f':
            o.force = true;
            break;
        case 'q':
            o.quiet = true;
            break;
        case HelpOption:
            help = true;
            break;
        case VersionOption:
            version = true;
            break;
        case ':':
            return Usage("Option " + Quoted(OptionAsWritten(optopt, argument, longForm)) + " braucht einen Wert");
        default:
            if (TakesNoValue(optopt, argument))
                return Usage("Option " + Quoted(OptionAsWritten(optopt, argument, true)) + " nimmt keinen Wert");
            // An unknown long option leaves optopt 0; a short one may stand
            // inside a bundle, where the scan has not moved on yet.
            return Usage("unbekannte Option " + Quoted(OptionAsWritten(optopt, argument, optopt == 0)));
        }
    }
    if (help) return Command{CommandKind::Help, {}, {}};
    if (version) return Command{CommandKind::Version, {}, {}};
    for (int i = optind; i < argc; ++i) o.sources.push_back(argv[i]);
    if (o.sources.empty()) return Usage("keine Quelldatei angegeben");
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
        if (machine == m.name && m.exeFile) {
            for (char& c : name)
                if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
            name += ".EXE";
        }
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}
