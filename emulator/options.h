#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/result.h"

namespace nimbo::emulator {

// How one emulator process serves.
struct Options {
  // Where to listen; port 0 lets the system pick a free one. An IPv6 host keeps its brackets.
  std::string host = "127.0.0.1";
  int port = 9876;
  // How long a create or delete operation runs before it is done.
  std::chrono::nanoseconds operation_delay = std::chrono::seconds(1);
  // Absolute path of the project file that GetProjectInfo reports.
  std::string project_file;
  // Set by --help: print Usage() and serve nothing.
  bool help = false;
};

// The command-line synopsis, ending in a line break.
std::string Usage();

// Reads the arguments after the program name: --listen <host:port>, --operation-delay
// <duration like 300ms>, --project-file <path>, each also as "--name=value", and --help. A relative
// project file, and the default <cwd>/gridara.json, are made absolute against cwd.
Result<Options> ParseOptions(const std::vector<std::string>& args, const std::string& cwd);

}  // namespace nimbo::emulator
