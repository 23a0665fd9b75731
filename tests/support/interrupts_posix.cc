/*
 * Delivers, ignores and recognises SIGINT and SIGTERM with POSIX calls.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/interrupts.h"

namespace nimbo::testing {

std::vector<int> DeliverableInterrupts() { return {SIGINT, SIGTERM}; }

std::string InterruptName(int signo) { return signo == SIGINT ? "SIGINT" : "SIGTERM"; }

// When a process sends itself an unblocked signal, the signal is delivered before kill returns, so
// the handler has already run.
void InterruptSelf(int signo) { ::kill(::getpid(), signo); }

void IgnoreInterrupt(int signo) { ::signal(signo, SIG_IGN); }

bool EndedByInterrupt(int exit_status, int signo) {
  return WIFSIGNALED(exit_status) && WTERMSIG(exit_status) == signo;
}

}  // namespace nimbo::testing
