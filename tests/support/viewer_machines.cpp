#include "tests/support/viewer_machines.h"

#include "tests/support/tmux_session.h"

namespace {

// qemu-user names the machines as the kernel does.
std::string KernelName(const std::string& name) { return name == "x86-64" ? "x86_64" : name; }

}  // namespace

ViewerMachine ViewerMachineFor(const std::string& name) {
    ViewerMachine m{nullptr, "", false, ""};
    for (unsigned i = 0; i < ViewerImageCount; ++i)
        if (name == ViewerImages[i]->machine) m.image = ViewerImages[i];
    if (!m.image) {
        m.missing = "this build has no Viewer for " + name +
                    " (no cross compiler when it was configured; tools/install_test_deps.sh installs it)";
        return m;
    }
    // The first image is the one for the machine the build runs on.
    if (m.image == ViewerImages[0]) return m;
    m.emulated = true;
    std::string emulator = EmulatorFor(name);
    if (RunShell("command -v " + emulator).empty()) {
        m.missing = emulator + " is not installed (qemu-user; tools/install_test_deps.sh installs it)";
        return m;
    }
    m.run = emulator + " ";
    return m;
}

std::string EmulatorFor(const std::string& name) { return "qemu-" + KernelName(name); }

std::string ViewerMachineTestName(const ::testing::TestParamInfo<const char*>& info) {
    return KernelName(info.param);
}
