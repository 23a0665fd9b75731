/*
 * Implements the version command. It wraps the build's version in a versionGuaranteedOutput and
 * passes it to the logger as guaranteed output, which renders it through String() or JSON(). The
 * cloud global option is hidden from this command.
 */
#include "cmds/version/version.h"

#include <fmt/format.h>

#include "globalopts/version.h"

namespace nimbo::cmds::version {

// The version is inserted as is: it is a build setting of digits, points and hex letters.
std::string versionGuaranteedOutput::JSON() const {
  // "{{" and "}}" are fmt escapes for literal braces; with version "1.2" this yields
  // {"version":"1.2"}.
  return fmt::format("{{\"version\":\"{}\"}}", version);
}

std::string versionGuaranteedOutput::String() const {
  return fmt::format("CLI version: {}", version);
}

std::unique_ptr<cli::Command> NewVersionCommand(globalopts::GlobalOpts* global_opts) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "version";
  cmd->short_desc = "Display the version of this tool.";
  cmd->run = [global_opts](cli::Command&, const std::vector<std::string>&) -> Error {
    Result<std::unique_ptr<log::Logger>> made = global_opts->ToLogger();
    // Without a logger the command fails with that error and prints nothing.
    if (!made.ok()) return made.error();
    log::Logger* logger = made->get();
    versionGuaranteedOutput out(globalopts::Version);
    logger->GuaranteedOutput(&out);
    return Error();
  };
  globalopts::HideCloudGlobalOption(*cmd);
  return cmd;
}

}  // namespace nimbo::cmds::version
