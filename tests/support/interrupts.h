#pragma once

#include <string>
#include <vector>

namespace nimbo::testing {

// Interrupts as tests deliver them, to their own process or to a child (ChildProcess).

// The interrupts a test can deliver: SIGINT and SIGTERM on POSIX systems; on Windows only
// Ctrl-C, as SIGINT (a console's closing cannot be sent, and Wine delivers no Ctrl-Break).
std::vector<int> DeliverableInterrupts();

// "SIGINT" or "SIGTERM", for test names.
std::string InterruptName(int signo);

// Delivers the interrupt to this process as the system does: the signal, or a Ctrl-C on a
// console of the process's own (made on first use; the standard handles stay what they were).
// On POSIX systems the handler has run when this returns; on Windows it runs a moment later,
// on a thread of its own.
void InterruptSelf(int signo);

// Makes the process ignore the interrupt as if it had started so (nohup, or on Windows the
// Ctrl-C flag a parent passes on).
void IgnoreInterrupt(int signo);

// Whether a death test's exit status says that the interrupt ended the process the usual way.
bool EndedByInterrupt(int exit_status, int signo);

}  // namespace nimbo::testing
