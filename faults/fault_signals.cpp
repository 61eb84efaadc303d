#include "faults/fault_signals.h"

#include <signal.h>
#include <stdint.h>
#include <ucontext.h>

#include "platform/core/exit_path.h"
#include "signal_context.h"

// Present when the terminal backend is linked (not under test).
__attribute__((weak)) void TerminalRestoreForSignal();

namespace {

// The report runs on this stack when the program's own stack is used up, so
// it must hold the report, the console and the backend's drawing.
constexpr size_t AlternateStackSize = 512 * 1024;
alignas(16) uint8_t alternateStack[AlternateStackSize];

const int FaultSignals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGXCPU, SIGSYS};

// Faults taken since the handlers were installed. A fault while the report
// is shown ends the program without a second report (the exit-procedure slot
// is empty by then); a fault on that way out as well gets the signal's
// default action, so a broken exit path cannot loop.
int faultsTaken = 0;

// A stack overflow faults at the stack pointer (a push, a call or a stack
// probe just below it, or a store into a new frame just above it).
bool AtStackPointer(uintptr_t address, uintptr_t stackPointer) {
    constexpr uintptr_t Reach = 64 * 1024;
    return address + Reach >= stackPointer && address < stackPointer + Reach;
}

void OnFault(int signalNumber, siginfo_t* info, void* context) {
    if (++faultsTaken > 2) {
        if (TerminalRestoreForSignal) TerminalRestoreForSignal();
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
        return;
    }
    const mcontext_t& machine = static_cast<ucontext_t*>(context)->uc_mcontext;
    uintptr_t programCounter = InterruptedProgramCounter(machine);
    uintptr_t stackPointer = InterruptedStackPointer(machine);
    int code = FaultCodeOfSignal(signalNumber);
    if (signalNumber == SIGSEGV && AtStackPointer((uintptr_t)info->si_addr, stackPointer))
        code = StackOverflowFault;
    FaultExit(code, programCounter);
}

}  // namespace

int FaultCodeOfSignal(int signalNumber) {
    if (signalNumber == SIGFPE) return DivisionByZeroFault;
    return FatalSignalFaultBase + signalNumber;
}

void InstallFaultSignals() {
    faultsTaken = 0;
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = OnFault;
    // The handler never returns: it leaves through the exit path (and under
    // test jumps back into the test), so the signal must not stay blocked.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int s : FaultSignals) sigaction(s, &action, nullptr);
}
