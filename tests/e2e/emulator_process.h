#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "e2e/child_process.h"

namespace nimbo::testing {

// The built emulator ($NIMBO_BUILD_DIR/emulator/nimbo-emulator) as a child process listening
// on 127.0.0.1 on a free port, with operations that finish after 100ms. The constructor waits
// for its "listening on" line and throws std::runtime_error, carrying what the emulator wrote,
// when none comes. The destructor stops it like Stop().
class EmulatorProcess {
 public:
  // `extra_args` follow the defaults, so they may override them ("--operation-delay=1s").
  explicit EmulatorProcess(const std::vector<std::string>& extra_args = {});
  ~EmulatorProcess();
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;

  // "127.0.0.1:<port>", the value for nimbo's --endpoint.
  const std::string& endpoint() const { return endpoint_; }

  // Sends the interrupt as a user would (ChildProcess::Interrupt).
  void Interrupt(int signo) { child_->Interrupt(signo); }

  // Ends it at once, as a crash would: SIGKILL, or TerminateProcess on Windows.
  void Kill() { child_->Kill(); }

  // Asks it to stop (SIGTERM, or Ctrl-C on Windows) and waits for the end; the exit status,
  // as Wait gives it.
  int Stop();

  // Waits for the process to end by itself (killing it after the timeout). Gives its exit
  // status, or -1 when a signal ended it; later calls give the same.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // What the emulator wrote to standard error so far: one line per request.
  std::string Log() const;

 private:
  std::string log_path_;
  std::unique_ptr<ChildProcess> child_;
  std::string endpoint_;
};

// The path of the built emulator program.
std::string EmulatorBinary();

}  // namespace nimbo::testing
