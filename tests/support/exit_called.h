#pragma once

namespace nimbo::testing {

// What the tests bind Io::exit to: it ends a run by throwing where the process would end, so
// that a whole command runs inside the test; the status is kept for the test to check.
struct ExitCalled {
  int status;
};

[[noreturn]] inline void ThrowExitCalled(int status) { throw ExitCalled{status}; }

}  // namespace nimbo::testing
