#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace nimbo {

// Everything a command may take from or give to the process. Only `main` binds it to the real
// process (Io::Process()); tests bind it to memory so a whole command tree runs in one test.
struct Io {
  // The process's arguments, the program name first.
  std::vector<std::string> argv;
  std::ostream* out = nullptr;  // standard output
  std::ostream* err = nullptr;  // standard error
  // The environment variable's value, or nullopt when it is unset.
  std::function<std::optional<std::string>(const std::string& name)> getenv;
  // The working directory, or nullopt when it cannot be read (errno-style text in *error).
  std::function<std::optional<std::string>(std::string* error)> getcwd;
  std::function<std::chrono::system_clock::time_point()> now;
  // Pauses the calling thread (the operation poller's waits).
  std::function<void(std::chrono::nanoseconds)> sleep;
  // Ends the process with the status after flushing both streams. Never returns in production.
  std::function<void(int status)> exit;

  static Io& Process();
};

}  // namespace nimbo
