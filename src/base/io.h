#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace nimbo {

// Everything a command may take from or give to the process. Only `main` binds it to the real
// process (Io::Process()); tests bind it to memory so a whole command tree runs in one test.
struct Io {
  // The process's arguments, the program name first.
  std::vector<std::string> argv;
  std::ostream* out = nullptr;  // standard output
  std::ostream* err = nullptr;  // standard error
  // Standard error is a terminal on which a status line can be drawn over itself.
  bool err_is_terminal = false;
  // The width in columns of the terminal that standard error is, asked anew at each call since
  // the terminal may be resized at any time; nullopt when it is unknown. May be unbound.
  std::function<std::optional<int>()> err_columns;
  // The environment variable's value, or nullopt when it is unset.
  std::function<std::optional<std::string>(const std::string& name)> getenv;
  // The working directory, or why it cannot be read (the system's text).
  std::function<Result<std::string>()> getcwd;
  std::function<std::chrono::system_clock::time_point()> now;
  // Pauses the calling thread (the operation poller's waits).
  std::function<void(std::chrono::nanoseconds)> sleep;
  // Ends the process with the status after flushing both streams. Tests bind it to throw, so
  // that a run ends where the process would; it must not return.
  std::function<void(int status)> exit;

  // Ends the run through `exit`; a binding that returns is a fault and stops the process.
  [[noreturn]] void Exit(int status) const;

  static Io& Process();
};

}  // namespace nimbo
