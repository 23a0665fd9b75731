#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/result.h"

namespace nimbo::emulator {

// A failure status that the emulator answers on purpose.
struct InjectedStatus {
  int code = 0;  // a gRPC status code other than OK
  std::string message;
};

// One --fail: the status to answer `count` times, or every time when `count` is 0.
struct InjectedFailure {
  InjectedStatus status;
  uint64_t count = 0;
};

// How one emulator process serves.
struct Options {
  // Where to listen; port 0 lets the system pick a free one. An IPv6 host keeps its brackets.
  std::string host = "127.0.0.1";
  int port = 9876;
  // How long a create or delete operation runs before it is done.
  std::chrono::nanoseconds operation_delay = std::chrono::seconds(1);
  // Absolute path of the project file that GetProjectInfo reports.
  std::string project_file;
  // Per served method (its short name, see served_methods.h): the failures to answer, in turn;
  // the calls after the last counted one are served normally.
  std::map<std::string, std::vector<InjectedFailure>> failures;
  // Per served method: how long each answer is held back.
  std::map<std::string, std::chrono::nanoseconds> latencies;
  // The status that every create and delete operation finishes with instead of its result.
  std::optional<InjectedStatus> operation_failure;
  // Absolute path of the file that keeps the state across runs; empty: state in memory only.
  std::string state_file;
  // Set by --help: print Usage() and serve nothing.
  bool help = false;
};

// The command-line synopsis, ending in a line break.
std::string Usage();

// Reads the arguments after the program name: --listen <host:port>, --operation-delay
// <duration like 300ms>, --project-file <path>, --fail <METHOD=CODE[:MESSAGE][*COUNT]> and
// --latency <METHOD=DURATION> (both repeatable), --operation-fail <CODE[:MESSAGE]>,
// --state-file <path>, each also as "--name=value", and --help. A relative project file or
// state file, and the default <cwd>/gridara.json, are made absolute against cwd.
Result<Options> ParseOptions(const std::vector<std::string>& args, const std::string& cwd);

}  // namespace nimbo::emulator
