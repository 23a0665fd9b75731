#include <windows.h>

#include <csignal>

#include "support/interrupts.h"
#include "support/own_console.h"

namespace nimbo::testing {

std::vector<int> DeliverableInterrupts() { return {SIGINT}; }

std::string InterruptName(int signo) { return signo == SIGINT ? "SIGINT" : "SIGTERM"; }

// The console is the process's own (UseOwnConsole): a Ctrl-C on it reaches no other test process.
// Under Wine 8.0 on a loaded machine, a process that sent itself a Ctrl-C this way may take
// seconds, now and then minutes, to end after main returns; tests/wine/console_interrupt_win.cc
// shows that with nothing of ours.
void InterruptSelf(int) {
  UseOwnConsole();
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

void IgnoreInterrupt(int) {
  UseOwnConsole();
  SetConsoleCtrlHandler(nullptr, TRUE);
}

bool EndedByInterrupt(int exit_status, int) {
  // Wine ends the process with status 0 where Windows uses STATUS_CONTROL_C_EXIT.
  return static_cast<DWORD>(exit_status) == STATUS_CONTROL_C_EXIT || exit_status == 0;
}

}  // namespace nimbo::testing
