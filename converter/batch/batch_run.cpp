#include "converter/batch/batch_run.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "converter/dialogue/converter_run.h"
#include "converter/batch/help_text.h"
#include "converter/integrity/integrity_check.h"
#include "converter/batch/progress_bar.h"
#include "converter/writer/self_listing_file.h"
#include "converter/batch/standard_error.h"
#include "converter/writer/viewer_machine.h"
#include "platform/files/dos_files.h"
#include "platform/files/dos_names.h"
#include "platform/core/process.h"
#include "toolkit/string_utils.h"

namespace {

constexpr int AllWritten = 0;
constexpr int SourceFailed = 1;
constexpr int UsageFailed = 2;
constexpr int RefusedToStart = 3;

void Put(const std::string& text) { WriteStandardError(text.data(), text.size()); }

// A name as it may be shown: control characters become "?", so that a file
// name cannot send escape sequences to the terminal. That includes the C1
// controls in their UTF-8 form (C2 80 to C2 9F), since xterm and others take
// U+009B as the start of a sequence, like ESC [, and every byte that is no
// part of well-formed UTF-8: a terminal set to an 8-bit character set takes
// a lone 9B for that too, and a lax decoder reads C0 9B as ESC.
std::string Shown(const std::string& name) {
    std::string s;
    const uint8_t* p = (const uint8_t*)name.data();
    for (size_t i = 0; i < name.size();) {
        uint32_t cp;
        size_t length = Utf8Next(p + i, name.size() - i, cp);
        if (cp == InvalidUtf8) length = 0;
        bool control = cp < 32 || (cp >= 127 && cp <= 0x9F);
        if (length == 0 || control) {
            s += '?';
            i += length ? length : 1;
        } else {
            s.append(name, i, length);
            i += length;
        }
    }
    return s;
}

void Report(const std::string& name, const std::string& reason) { Put("brevikon: " + Shown(name) + ": " + reason + "\n"); }

std::string Reason(uint16_t dosError) {
    switch (dosError) {
    case DosError::FileNotFound: return "Datei nicht gefunden";
    case DosError::PathNotFound: return "Pfad nicht gefunden";
    case DosError::TooManyOpenFiles: return "zu viele offene Dateien";
    case DosError::AccessDenied: return "Zugriff verweigert";
    case DosError::DiskReadError: return "Lesefehler";
    case DosError::DiskWriteError: return "Schreibfehler (Datenträger voll oder Dateigröße begrenzt)";
    case DosError::InvalidHandle: return "nicht offen";  // standard input or output closed
    default: return "DOS-Fehler " + std::to_string(dosError);
    }
}

// German digit grouping, as the dialogue shows numbers: 1.234.567
std::string Grouped(uint64_t value) { return Cp437ToUtf8(RemoveSpaces(FormatGrouped((int64_t)value))); }

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void OutOfMemory() {
    static const char message[] = "brevikon: zu wenig Arbeitsspeicher\n";
    WriteStandardError(message, sizeof message - 1);
    _exit(RefusedToStart);
}

// Why a name cannot be looked at. A name too long for the file system is
// no missing path, which is what its DOS code would say.
std::string LookFailure(int errnoValue) {
    return errnoValue == ENAMETOOLONG ? "Name zu lang" : Reason(DosErrorFromErrno(errnoValue, false));
}

// An ordinary file that the user may not write.
bool ReadOnlyFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// A target written in this run, so that a later source of the same target
// name (kapitel.txt and kapitel.md) does not take its place unnoticed.
struct WrittenTarget {
    dev_t device;
    ino_t inode;
    std::string source;
};

// Whether the target may be written from the source (`st`, its status):
// says why not.
bool TargetAllowed(const std::string& source, const struct stat& st, const std::string& target,
                   const BatchOptions& options, const std::vector<WrittenTarget>& written) {
    // The new file would take the source's own place (the same name, a link
    // to it), or that of a file this run wrote: the document or the other
    // conversion would be gone, whatever -f says.
    struct stat same;
    bool targetFound = stat(target.c_str(), &same) == 0;
    if (targetFound) {
        if (same.st_dev == st.st_dev && same.st_ino == st.st_ino) {
            Report(target, "ist dieselbe Datei wie die Quelle");
            return false;
        }
        for (const WrittenTarget& w : written)
            if (same.st_dev == w.device && same.st_ino == w.inode) {
                Report(source, "hat dasselbe Ziel " + Shown(target) + " wie " + Shown(w.source));
                return false;
            }
    }
    struct stat existing;
    if (lstat(target.c_str(), &existing) != 0) {
        if (errno == ENAMETOOLONG) {
            Report(target, LookFailure(errno));
            return false;
        }
    } else {
        // What -f could not replace either is told as what it is: the writer
        // replaces only ordinary files, and a link only where it points.
        if (targetFound && S_ISDIR(same.st_mode)) {
            Report(target, "ist ein Verzeichnis");
            return false;
        }
        if (targetFound && !S_ISREG(same.st_mode)) {
            Report(target, "ist keine gewöhnliche Datei");
            return false;
        }
        if (!targetFound) {
            Report(target, "ist ein Link, der ins Leere zeigt");
            return false;
        }
        if (!options.force) {
            Report(target, "existiert schon (mit -f ersetzen)");
            return false;
        }
    }
    int64_t free = MeasureFreeBytes(DirectoryOf(target));
    int64_t need = (int64_t)st.st_size + SpaceBeyondSource;
    if (free >= 0 && free < need) {
        Report(target, "zu wenig Platz: " + Grouped((uint64_t)free) + " Bytes frei, " + Grouped((uint64_t)need) +
                           " nötig");
        return false;
    }
    return true;
}

bool ConvertOne(const std::string& source, const BatchOptions& options, std::vector<WrittenTarget>& written) {
    std::string target = options.output.empty() ? DefaultTarget(source, options.directory, options.machine) : options.output;
    if (target.empty()) {
        Report(source, "hat keine Endung, also kein eigenes Ziel; das Ziel mit -o angeben");
        return false;
    }
    // Standard input is taken as it comes (a pipe, a terminal, a file);
    // standard output has no directory to check or file to replace.
    bool fromInput = source == StandardStreamPath, toOutput = target == StandardStreamPath;
    struct stat st;
    if (fromInput ? fstat(STDIN_FILENO, &st) != 0 : stat(source.c_str(), &st) != 0) {
        Report(source, LookFailure(errno));
        return false;
    }
    if (!fromInput && !S_ISREG(st.st_mode)) {
        Report(source, S_ISDIR(st.st_mode) ? "ist ein Verzeichnis" : "ist keine gewöhnliche Datei");
        return false;
    }
    if (!toOutput && !TargetAllowed(source, st, target, options, written)) return false;

    // A pipe tells no size, and a bar without one would say nothing.
    ProgressBarStart((uint64_t)st.st_size, !options.quiet && isatty(STDERR_FILENO) && S_ISREG(st.st_mode));
    WriteOutcome outcome = WriteSelfListingAtPaths(source, target,
                                                   {options.margin, options.textColour, options.helpColour,
                                                    options.wrap, options.encoding, options.force},
                                                   {nullptr, ProgressBarUpdate});
    ProgressBarEnd();
    // Written in place (its directory allows no new file beside it), the old
    // target is lost with the failure.
    std::string damaged = outcome.targetDamaged ? "; das alte Ziel " + Shown(target) +
                                                      " ist dabei beschädigt worden (an seinem Platz geschrieben, da "
                                                      "sein Verzeichnis keine neue Datei erlaubt)"
                                                : "";
    switch (outcome.failed) {
    case WriteStep::Done:
        break;
    case WriteStep::OpenSource:
        Report(source, "kann nicht geöffnet werden: " + Reason(outcome.error));
        return false;
    case WriteStep::ReadSource:
        Report(source, "kann nicht gelesen werden: " + Reason(outcome.error) + damaged);
        return false;
    case WriteStep::CreateTarget:
        if (toOutput) {
            Report(target, "kann nicht geschrieben werden: " + Reason(outcome.error));
        } else if (outcome.error == DosError::AccessDenied && ReadOnlyFile(target)) {
            Report(target, "ist schreibgeschützt");  // -f may replace it, but its directory does not let it
        } else {
            Report(target, "kann nicht angelegt werden: " + Reason(outcome.error));
        }
        return false;
    case WriteStep::WriteTarget:
        // Standard output may be a pipe whose reader has gone, no full disk.
        Report(target, "kann nicht geschrieben werden: " +
                           (toOutput ? std::string("Schreibfehler auf der Standardausgabe") : Reason(outcome.error)) +
                           damaged);
        return false;
    case WriteStep::ReplaceTarget:
        Report(target, "kann nicht ersetzt werden: " + Reason(outcome.error) + damaged);
        return false;
    }
    struct stat result;
    bool found = !toOutput && stat(target.c_str(), &result) == 0;
    if (found) written.push_back({result.st_dev, result.st_ino, source});
    if (!options.quiet) {
        uint64_t size = found ? (uint64_t)result.st_size : 0;
        std::string said = toOutput ? "auf die Standardausgabe umgewandelt"
                                    : "nach " + Shown(target) + " umgewandelt, " + Grouped(size) + " Bytes";
        TextEncoding read = outcome.reading.encoding;
        if (read != TextEncoding::Cp437 && read != TextEncoding::Detect)
            said += ", gelesen als " + Cp437ToUtf8(TextEncodingName(read));
        if (outcome.reading.standIns)
            said += "; " + Grouped(outcome.reading.standIns) + " Zeichen ohne Gegenstück in Codepage 437 als ¿";
        Report(source, said);
    }
    return true;
}

// Help and version on standard output; a failed write (a full disk, a
// closed standard output) is not passed off as success, and is told.
int PrintText(const std::string& text) {
    if (fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0) return AllWritten;
    Report("Standardausgabe", "kann nicht geschrieben werden: " + Reason(DosErrorFromErrno(errno, true)));
    return SourceFailed;
}

}  // namespace

int BatchConvert(const BatchOptions& options) {
    if (options.output == StandardStreamPath) {
        // The file's bytes would land on the screen as escape sequences.
        if (isatty(STDOUT_FILENO)) {
            Put("brevikon: -o -: die Standardausgabe ist ein Terminal (mit > oder | umleiten)\n");
            return UsageFailed;
        }
        // A reader that stops early is a failed write, said as such.
        signal(SIGPIPE, SIG_IGN);
    }
    if (!options.machine.empty() && !ChooseViewerMachine(options.machine.c_str())) {
        std::string carried;
        for (unsigned i = 0; i < ViewerImageCount; ++i) carried += (i ? ", " : "") + std::string(ViewerImages[i]->machine);
        Put("brevikon: --arch=" + options.machine + ": dieses brevikon enthält keinen Viewer für " + options.machine +
            " (enthalten: " + carried + ")\n");
        return UsageFailed;
    }
    // The directory of -d, once for all sources. ENOTDIR: a file stands
    // where it or a directory on the way to it should be.
    if (!options.directory.empty()) {
        struct stat st;
        int failure = stat(options.directory.c_str(), &st) == 0 ? 0 : errno;
        if (failure == 0 && !S_ISDIR(st.st_mode)) failure = ENOTDIR;
        if (failure) {
            Report(options.directory, failure == ENOTDIR  ? "ist kein Verzeichnis"
                                      : failure == ENOENT ? Reason(DosError::PathNotFound)
                                                          : LookFailure(failure));
            return SourceFailed;
        }
    }
    bool allWritten = true;
    std::vector<WrittenTarget> written;
    for (const std::string& source : options.sources) allWritten &= ConvertOne(source, options, written);
    return allWritten ? AllWritten : SourceFailed;
}

int BatchMain(int argc, char** argv) {
    Command command = ParseCommandLine(argc, argv);
    switch (command.kind) {
    case CommandKind::Help:
        return PrintText(HelpText());
    case CommandKind::Version:
        return PrintText(VersionText());
    case CommandKind::UsageError:
        // The problem quotes what was given, which may hold control codes.
        Put("brevikon: " + Shown(command.problem) + "\nMehr mit: brevikon --help\n");
        return UsageFailed;
    case CommandKind::Dialogue:
    case CommandKind::Convert:
        break;
    }
    std::set_new_handler(OutOfMemory);
    Integrity integrity = CheckExecutable();
    if (integrity == Integrity::Altered) {
        Put("brevikon: Die Programmdatei von Brevikon ist beschädigt oder verändert!\n");
        return RefusedToStart;
    }
    if (integrity == Integrity::Unchecked && !command.options.quiet) Put(UncheckedNote);
    return BatchConvert(command.options);
}

int RefuseDialogueWithoutTerminal(bool input) {
    Put(std::string("brevikon: Der Dialog braucht ein Terminal an der ") +
        (input ? "Standardeingabe" : "Standardausgabe") +
        ".\nZum Umwandeln ohne Dialog: brevikon -o ZIEL QUELLE (mehr mit: brevikon --help)\n");
    return UsageFailed;
}
