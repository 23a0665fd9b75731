#pragma once

#include <memory>
#include <string>

#include "cli/command.h"
#include "globalopts/global_opts.h"
#include "log/logger.h"

namespace nimbo::cmds::version {

// The result of `version`: "CLI version: <v>" as text, {"version":"<v>"} as JSON.
class versionGuaranteedOutput : public log::CustomGuaranteedMessage {
 public:
  explicit versionGuaranteedOutput(std::string v) : version(std::move(v)) {}
  std::string JSON() const override;
  std::string String() const override;

  std::string version;
};

std::unique_ptr<cli::Command> NewVersionCommand(globalopts::GlobalOpts* global_opts);

}  // namespace nimbo::cmds::version
