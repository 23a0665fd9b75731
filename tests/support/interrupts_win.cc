#include <windows.h>

#include <csignal>

#include "support/interrupts.h"

namespace nimbo::testing {
namespace {

// A console that this process has to itself: a Ctrl-C on it reaches no other test process.
// Under Wine 8.0 on a loaded machine, a process that sent itself a Ctrl-C this way may take
// seconds, now and then minutes, to end after main returns; tests/wine/console_interrupt_win.cc
// shows that with nothing of ours.
void OwnConsole() {
  static const bool kDone = [] {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    AllocConsole();
    SetStdHandle(STD_INPUT_HANDLE, in);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    return true;
  }();
  (void)kDone;
}

}  // namespace

std::vector<int> DeliverableInterrupts() { return {SIGINT}; }

std::string InterruptName(int signo) { return signo == SIGINT ? "SIGINT" : "SIGTERM"; }

void InterruptSelf(int) {
  OwnConsole();
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

void IgnoreInterrupt(int) {
  OwnConsole();
  SetConsoleCtrlHandler(nullptr, TRUE);
}

bool EndedByInterrupt(int exit_status, int) {
  // Wine ends the process with status 0 where Windows uses STATUS_CONTROL_C_EXIT.
  return static_cast<DWORD>(exit_status) == STATUS_CONTROL_C_EXIT || exit_status == 0;
}

}  // namespace nimbo::testing
