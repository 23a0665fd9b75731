#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/command.h"

namespace nimbo::testing {

// A small command tree for the tests of the command-line library and of the documentation
// writers, and for fuzzing, shaped like a real tool's:
//
//   app                       persistent: --json, --log_level, --request_timeout,
//   |                                     --endpoint, hidden --cloud; persistent pre-run
//   +- alpha                  group
//   |  +- deployment          group
//   |  |  +- create           required --project-name/-p, --name/-n; --tag list,
//   |  |  |                   --count int32, hidden required --token; pre-run
//   |  |  +- list             --page-size int32 (20), --view/-v "FULL"
//   |  |  +- start            deprecated
//   |  +- service             group with its own persistent pre-run
//   |     +- status
//   +- version
//   +- internal               hidden
//   +- labs                   group of a hidden command only
//      +- probe               hidden
//
// Only alpha, deployment, create, list, service, status and version show in help pages,
// completions and the documentation. Tests add what else they need (a help topic, an example,
// long descriptions). Every hook appends a line to `calls`; output and errors go to `out` and
// `err`. Flag names are normalised with "_" read as "-".
struct SampleTree {
  using Command = cli::Command;

  SampleTree();

  std::unique_ptr<Command> root;
  Command* alpha = nullptr;
  Command* deployment = nullptr;
  Command* create = nullptr;
  Command* list = nullptr;
  Command* service = nullptr;
  Command* status = nullptr;
  Command* version = nullptr;

  bool json = false;
  std::string log_level;
  std::chrono::nanoseconds request_timeout{};
  std::string endpoint;
  bool cloud = false;
  std::string project_name;
  std::string name;
  std::vector<std::string> tags;
  std::int32_t count = 0;
  std::string token;
  std::int32_t page_size = 0;
  std::string view;

  Error create_pre_run_error;  // returned by the pre-run of create when set
  std::vector<std::string> calls;
  std::ostringstream out;
  std::ostringstream err;
};

}  // namespace nimbo::testing
