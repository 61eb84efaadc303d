/*
 * Builds the texts for --help and --version as UTF-8 strings and leaves the writing to the caller.
 * The option list comes from CommandLineOptions, the table that also feeds getopt, so a new entry
 * with help text shows up here by itself. HelpText gives such entries to OptionLines in table
 * order, which sets the forms on the left and the help from a fixed column on. A further help line
 * too wide for that column goes on to LongLine, which breaks it into rows.
 */
#include "converter/batch/help_text.h"

#include "converter/batch/option_table.h"
#include "project_version.h"

namespace {

// Where the options' help begins, and the width of the lines.
constexpr size_t HelpColumn = 25;
constexpr size_t LineWidth = 80;
// Where a further line of help begins that does not fit behind the column.
constexpr size_t LongLineIndent = 8;

// Characters, not bytes: the help is UTF-8.
size_t Width(const std::string& text) {
    size_t width = 0;
    // Skips continuation bytes (10xxxxxx): "ü" is C3 BC, of which only C3 counts.
    for (unsigned char c : text) width += (c & 0xC0) != 0x80;
    return width;
}

// A further line that does not fit behind the column (a list of names), in
// rows from the indent on, broken at blanks to fit the width.
std::string LongLine(const std::string& line) {
    const std::string indent(LongLineIndent, ' ');
    std::string rows, row;
    // "<=" lets an empty line pass once and still give a row.
    for (size_t start = 0; start <= line.size();) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        std::string word = line.substr(start, end - start);
        // With a row of 66 characters a word of 5 still fits (8 + 66 + 1 + 5 = 80), one of 6
        // starts a new row. A word too long for any row stands alone, unbroken.
        if (!row.empty() && LongLineIndent + Width(row) + 1 + Width(word) > LineWidth) {
            rows += indent + row + "\n";
            row.clear();
        }
        row += (row.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return rows + indent + row + "\n";
}

// "  -o, --output=ZIEL", "      --text-colour=XX", "  --", padded to the
// help column, then the option's lines.
std::string OptionLines(const OptionEntry& entry) {
    std::string forms = "  ";
    if (entry.shortForm) {
        forms += entry.shortForm;
        if (entry.longForm) {
            forms += ", ";
        } else if (entry.value) {
            forms += std::string(" ") + entry.value;
        }
    } else {
        // As wide as "-o, ", so that the long forms line up.
        forms += "    ";
    }
    if (entry.longForm) {
        forms += entry.longForm;
        if (entry.value) forms += std::string("=") + entry.value;
    }
    std::string lines;
    size_t start = 0;
    for (;;) {
        size_t end = entry.help.find('\n', start);
        std::string line = entry.help.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The first line is never moved, whatever its width, since it shares its row with the
        // forms.
        if (start > 0 && HelpColumn + Width(line) > LineWidth) {
            lines += LongLine(line);
        } else {
            std::string head = start == 0 ? forms : "";
            // Forms of 25 bytes or more get one blank, so that they don't run into the help. This
            // counts bytes, so the forms must stay ASCII to line up.
            head.resize(head.size() < HelpColumn ? HelpColumn : head.size() + 1, ' ');
            lines += head + line + "\n";
        }
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

}  // namespace

std::string HelpText() {
    std::string options;
    for (const OptionEntry& entry : CommandLineOptions)
        if (!entry.help.empty()) options += OptionLines(entry);
    // The end codes with options repeat the constants in batch_run.cpp and must change along with
    // them.
    return "Aufruf: brevikon [QUELLE [ZIEL]]\n"
           "        brevikon [OPTIONEN] QUELLE...\n"
           "\n"
           "Ohne Optionen fragt der Dialog im Terminal nach den fehlenden Namen, dem\n"
           "linken Rand und den Farben und schreibt ZIEL (ohne Endung ZIEL.EXE).\n"
           "\n"
           "Mit einer Option wandelt brevikon ohne Bildschirm und ohne Rückfrage um:\n"
           "jede QUELLE wird eine selbstlistende Datei mit ihrem Namen ohne die letzte\n"
           "Endung, im aktuellen Verzeichnis oder in dem von -d. BREVIKON.CFG wird dabei\n"
           "weder gelesen noch geschrieben. Meldungen gehen auf die Standardfehlerausgabe.\n"
           "\n"
           "Optionen:\n" +
           options +
           "\n"
           "Endcodes mit Optionen: 0 alle Ziele geschrieben, 1 eine Quelle scheiterte,\n"
           "2 falscher Aufruf, 3 Programmdatei verändert oder zu wenig Speicher.\n"
           "Endcodes des Dialogs: 0 fertig, 1 Dateifehler oder Ziel nicht geschrieben,\n"
           "2 Abbruch mit ESC oder zu wenig Platz, 3 Laufzeitfehler, Speichermangel oder\n"
           "veränderte Programmdatei, 255 Abbruch mit Ctrl-C.\n"
           "\n"
           "Beispiel: brevikon -m 2 -d ausgabe kapitel*.txt\n"
           "Mehr in der Handbuchseite: man brevikon\n";
}

std::string VersionText() {
    return std::string("brevikon ") + ProjectVersion + "\n"
           "Copyright (c) the Brevikon authors\n"
           "Lizenz MIT: <https://opensource.org/licenses/MIT>\n";
}
