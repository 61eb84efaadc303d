/*
 * Holds the command line's options and the machine names as data that other code walks through.
 * The option table is built once at program start, because its help texts are strings put together
 * from the default colours and the list of encodings. Outside code reaches it only through the
 * span CommandLineOptions, while KnownMachines makes its text anew at each call.
 */
#include "converter/batch/option_table.h"

#include <stdio.h>

#include "converter/dialogue/settings_file.h"
#include "converter/encoding/text_encoding.h"

namespace {

// The buffer holds two digits and the closing zero, which is enough since a uint8_t never needs
// more than two. Small values get a leading zero, so 7 gives "07".
std::string Hex(uint8_t value) {
    char digits[3];
    snprintf(digits, sizeof digits, "%02X", value);
    return digits;
}

// An entry with an empty help text must stay directly behind the entry whose other spelling it is,
// with the same OptionName, as --text-color does behind --text-colour.
const OptionEntry Entries[] = {
    {OptionName::Output, "-o", "--output", "ZIEL", "das Ziel der einen QUELLE, genau wie angegeben"},
    {OptionName::StandardOutput, "-o -", nullptr, nullptr,
     "das Ziel auf die Standardausgabe, die kein Terminal ist\n(brevikon -o - doc.txt | ssh rechner 'cat > DOC.EXE')"},
    {OptionName::Directory, "-d", "--directory", "VERZ", "Verzeichnis für die Ziele ohne -o"},
    {OptionName::Margin, "-m", "--margin", "N", "linker Rand, 0 bis 20 Spalten (Vorgabe 0)"},
    {OptionName::TextColour, nullptr, "--text-colour", "XX",
     "Farbe des Textes, zwei Hex-Ziffern (Vorgabe " + Hex(DefaultTextColour) + ")"},
    {OptionName::TextColour, nullptr, "--text-color", "XX", ""},
    {OptionName::BarColour, nullptr, "--bar-colour", "XX",
     "Farbe der Status- und Tastenzeile (Vorgabe " + Hex(DefaultHelpColour) + ")"},
    {OptionName::BarColour, nullptr, "--bar-color", "XX", ""},
    {OptionName::Encoding, "-e", "--encoding", "NAME",
     "Kodierung der Quelle (Vorgabe auto: aus ihr erkannt)\n" + TextEncodingChoices()},
    {OptionName::Wrap, "-w", "--wrap", nullptr,
     "lange Zeilen auf den nächsten Zeilen fortsetzen\nstatt sie nach 80 Spalten abzuschneiden"},
    {OptionName::Force, "-f", "--force", nullptr, "ein vorhandenes Ziel ersetzen"},
    {OptionName::Arch, nullptr, "--arch", "MASCHINE",
     "der Viewer für x86-64, aarch64, windows oder dos\n(Vorgabe: diese Maschine), für Empfänger mit einem\nanderen Rechner; für windows und dos heißt das Ziel\nohne -o NAME.EXE"},
    {OptionName::Quiet, "-q", "--quiet", nullptr, "nur Fehler melden"},
    {OptionName::Help, "-h", "--help", nullptr, "diese Hilfe"},
    {OptionName::Version, "-V", "--version", nullptr, "die Version"},
    {OptionName::EndOfOptions, "--", nullptr, nullptr, "Ende der Optionen, für Quellen, die mit - beginnen"},
    {OptionName::StandardInput, "-", nullptr, nullptr, "als QUELLE: die Standardeingabe (braucht -o)"},
};

}  // namespace

const std::span<const OptionEntry> CommandLineOptions{Entries};

// An alias is skipped because its name differs from its machine: "amd64" stands for "x86-64". The
// present table gives "x86-64, aarch64, windows, dos".
std::string KnownMachines() {
    std::string known;
    for (const MachineName& m : MachineNames) {
        // The std::string makes this a comparison of the characters; two const char pointers would
        // be compared by address.
        if (std::string(m.name) != m.machine) continue;
        if (!known.empty()) known += ", ";
        known += m.name;
    }
    return known;
}
