#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nimbo::testing {

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when killed by a signal
  int signal = 0;   // the signal that ended it, if any
  bool timed_out = false;
};

struct ProcessOptions {
  std::map<std::string, std::optional<std::string>> env;  // nullopt unsets the variable
  std::string cwd;                                        // empty: inherit
  std::string stdin_data;
  // Standard error on a pseudo-terminal instead of a pipe (POSIX systems only), as many
  // columns wide as `terminal_columns` says (0: its size is left unset).
  bool stderr_terminal = false;
  int terminal_columns = 0;
  std::chrono::milliseconds timeout{20000};
  // Sends `signal` to the program once, as soon as `signal_when` holds (asked every few
  // milliseconds while the program runs).
  int signal = 0;
  std::function<bool()> signal_when;
};

// Runs a program with the arguments, collecting both streams; kills it after the timeout.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// The build directory of the programs under test (NIMBO_BUILD_DIR, else "build").
std::string BuildDir();

// The built nimbo binary.
std::string NimboBinary();

// Runs nimbo with the arguments, with NO_COLOR unset unless `options.env` sets it, so that
// colour checks do not depend on the environment the tests run in.
ProcessResult RunNimbo(const std::vector<std::string>& args, const ProcessOptions& options = {});

}  // namespace nimbo::testing
