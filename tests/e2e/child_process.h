#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbo::testing {

// How a child process ended: its exit status, or the signal that killed it (POSIX systems).
struct ProcessEnd {
  int status = -1;
  int signal = 0;
};

// A program running as a child process, its standard streams on pipes (standard error may go
// to a file instead). One source file per platform: fork and exec on POSIX systems,
// CreateProcess on Windows, where the children share a console of the test's own, so that a
// Ctrl-C can reach them.
class ChildProcess {
 public:
  struct Options {
    std::map<std::string, std::optional<std::string>> env;  // nullopt unsets the variable
    std::string cwd;                                        // empty: inherit
    std::string stderr_file;                                // empty: a pipe
    // Standard error on a pseudo-terminal instead, read like the pipe (POSIX systems only).
    bool stderr_terminal = false;
    // The pseudo-terminal's width in columns; 0 leaves its size unset.
    int terminal_columns = 0;
    // Standard error's pipe is not read until ReleaseStandardError: a pipe that nobody reads,
    // whose writer blocks once it is full.
    bool stderr_held = false;
  };

  // Starts the program; throws std::runtime_error when it cannot.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const Options& options);
  // Kills the program if it still runs, and waits for its end.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes `data` to the program's standard input and closes it.
  void WriteInputAndClose(std::string_view data);

  // Waits at most `timeout` for output and appends what came to `out` and `err`. False once
  // both pipes are at their end and drained.
  bool ReadOutput(std::chrono::milliseconds timeout, std::string* out, std::string* err);

  // Starts reading a held standard error (Options::stderr_held).
  void ReleaseStandardError();

  // Sends the interrupt `signo` as a user would: the signal on POSIX systems; on Windows only
  // SIGINT, as a Ctrl-C on the console shared with the test (which ignores it).
  void Interrupt(int signo);

  // Asks the program to end as a service manager would: SIGTERM, or Ctrl-C on Windows.
  void RequestStop();

  void Kill();

  // The end, once the program has ended within `timeout`.
  std::optional<ProcessEnd> Wait(std::chrono::milliseconds timeout);

 private:
  struct State;  // handles and descriptors, one kind per platform
  std::unique_ptr<State> state_;
};

}  // namespace nimbo::testing
