#include "converter/batch/help_text.h"

#include <stdio.h>

#include "converter/batch/command_line.h"

std::string HelpText() {
    char colours[160];
    snprintf(colours, sizeof colours,
             "      --text-colour=XX   Farbe des Textes, zwei Hex-Ziffern (Vorgabe %02X)\n"
             "      --bar-colour=XX    Farbe der Status- und Tastenzeile (Vorgabe %02X)\n",
             DefaultTextColour, DefaultHelpColour);
    return std::string(
               "Aufruf: brevikon [QUELLE [ZIEL]]\n"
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
               "Optionen:\n"
               "  -o, --output=ZIEL      das Ziel der einen QUELLE, genau wie angegeben\n"
               "  -d, --directory=VERZ   Verzeichnis für die Ziele ohne -o\n"
               "  -m, --margin=N         linker Rand, 0 bis 20 Spalten (Vorgabe 0)\n") +
           colours +
           "  -e, --encoding=NAME    Kodierung der Quelle (Vorgabe auto: aus ihr erkannt)\n" +
           "        " + TextEncodingChoices + "\n" +
           "  -w, --wrap             lange Zeilen auf den nächsten Zeilen fortsetzen\n"
           "                         statt sie nach 80 Spalten abzuschneiden\n"
           "  -f, --force            ein vorhandenes Ziel ersetzen\n"
           "      --arch=MASCHINE    der Viewer für einen anderen Rechner (Vorgabe: diese\n"
           "                         Maschine): " + MachineChoices(" oder ") + "\n" +
           "                         (windows: ohne -o heißt das Ziel NAME.EXE)\n"
           "  -q, --quiet            nur Fehler melden\n"
           "      --help             diese Hilfe\n"
           "      --version          die Version\n"
           "  --                     Ende der Optionen, für Quellen, die mit - beginnen\n"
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

std::string VersionText() { return "brevikon (Redarudire) v2.0b, 1.3.1991\n"; }
