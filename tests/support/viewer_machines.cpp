/*
 * Fills in a ViewerMachine in steps: the values for Linux files first, then the image looked up by
 * name, then what wine, DOSBox or qemu-user changes. It returns as soon as a machine is settled,
 * so the later steps deal only with what is left. A test is skipped by a non-empty missing, while
 * an empty run means that the file starts directly.
 */
#include "tests/support/viewer_machines.h"

#include "viewer/image_packing.h"

namespace {

// qemu-user names the machines as the kernel does.
std::string KernelName(const std::string& name) { return name == "x86-64" ? "x86_64" : name; }

// Wine started in a prefix of the build tree (made once per build by the
// test WinePrefix), quiet about itself.
void UnderWine(ViewerMachine& m) {
    m.windows = true;
    m.lineEnd = "\r\n";
    // The literal is split because the d of "digt" is a hex digit and would otherwise be read as
    // part of \xA4.
    m.corruptMessage = "Datei besch\xC3\xA4" "digt\r\n";
    m.fileSays = {"PE32+ executable (console) x86-64", "MS Windows"};
    m.keepsScreen = false;
    m.limits.mouse = "wine's console in a terminal asks the terminal for no mouse reports (wine's console window "
                     "tries the mouse: WindowsConsole.*)";
    m.limits.resize = "wine's console in a terminal keeps the size it found at the start (wine's console window "
                      "tries a change of size: WindowsConsole.*)";
    m.limits.suspend = "wine's console has no job control: a stopped program leaves the terminal raw";
    m.limits.gnuScreen = "wine's console in a terminal is tried under tmux only";
    m.limits.redirectedInput = "wine's console in a terminal reads its keys from standard input alone";
    m.limits.executeOnly = "wine reads a program to load it";
    m.limits.terminalBytes = "wine's console in a terminal writes its own bytes for the page";
    m.limits.withoutProc = "wine needs /proc";
    m.limits.failedWriteSaid = "the Windows Viewer's system files do not yet say why a write failed";
    // `command -v` prints nothing for an unknown program, so the output alone decides. The limits
    // are already set by then and hold with or without wine.
    if (RunShell("command -v wine").empty()) {
        m.missing = "wine is not installed (tools/install_test_deps.sh installs it)";
        return;
    }
    // Ends in a blank, since the tests append the quoted path directly.
    m.run = "env WINEPREFIX=" + ShellQuote(BREVIKON_WINE_PREFIX) + " WINEDEBUG=-all wine ";
}

// DOS files show their page under DOSBox alone, to the key feeder of the
// DOS Viewer's own tests.
void UnderDosbox(ViewerMachine& m) {
    m.lineEnd = "\r\n";
    m.corruptMessage = packing::CorruptMessageCp437;
    m.fileSays = {"MS-DOS executable"};
    // Set without a condition, so REQUIRE_VIEWER_MACHINE skips in every case for DOS; image and
    // fileSays can still be used without it.
    m.missing = "a DOS file runs under DOSBox, which shows no terminal: tests/viewer/dos_viewer_test.cpp runs "
                "the DOS Viewer's cases there, with a key feeder";
}

}  // namespace

ViewerMachine ViewerMachineFor(const std::string& name) {
    ViewerMachine m;
    m.corruptMessage = packing::CorruptMessage;
    // UnderWine and UnderDosbox replace this whole list; the ELF words remain only for the Linux
    // machines.
    m.fileSays = {"ELF 64-bit LSB executable", name == "aarch64" ? "ARM aarch64" : "x86-64", "statically linked"};
    for (unsigned i = 0; i < ViewerImageCount; ++i)
        if (name == ViewerImages[i]->machine) m.image = ViewerImages[i];
    // Comes before the branches by name, so Windows and DOS also end here when the build has no
    // image for them.
    if (!m.image) {
        m.missing = "this build has no Viewer for " + name +
                    " (no cross compiler when it was configured; tools/install_test_deps.sh installs it)";
        return m;
    }
    if (name == "windows") {
        UnderWine(m);
        return m;
    }
    if (name == "dos") {
        UnderDosbox(m);
        return m;
    }
    // The first image is the one for the machine the build runs on.
    if (m.image == ViewerImages[0]) return m;
    // Only a Linux machine other than the build's own gets this far: aarch64 gives "qemu-aarch64",
    // x86-64 gives "qemu-x86_64".
    std::string emulator = EmulatorFor(name);
    m.limits.executeOnly = "an execute-only file cannot run under qemu-user started by name";
    if (RunShell("command -v " + emulator).empty()) {
        m.missing = emulator + " is not installed (qemu-user; tools/install_test_deps.sh installs it)";
        return m;
    }
    m.run = emulator + " ";
    return m;
}

std::string EmulatorFor(const std::string& name) { return "qemu-" + KernelName(name); }

void SendKey(const TmuxSession& tmux, const ViewerMachine& machine, const std::string& key) {
    // Both conditions are needed: other keys go to wine by tmux's name too.
    if (machine.windows && (key == "Home" || key == "End"))
        tmux.SendBytes(key == "Home" ? "\x1bOH" : "\x1bOF");
    else
        tmux.SendKeys({key});
}

std::string ViewerMachineTestName(const ::testing::TestParamInfo<const char*>& info) {
    // GoogleTest allows only letters, digits and underscores in these names, so the hyphen of
    // "x86-64" has to go.
    return KernelName(info.param);
}
