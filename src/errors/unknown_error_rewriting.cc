#include "errors/unknown_error_rewriting.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/required.h"

namespace nimbo::errors {
namespace {

// Every required flag of `cmd` (inherited ones included) that the command line did not set, one
// line each in ascending order of name. The names in the parser's message are not used.
UserFacingError RewriteRequiredFlagMissingError(cli::Command* cmd) {
  std::vector<std::string> missing_flag_messages;
  if (cmd != nullptr) {
    cmd->Flags().VisitAll([&](cli::Flag& flag) {
      if (cli::IsFlagRequired(flag) && !flag.changed) {
        missing_flag_messages.push_back(
            fmt::format("  -{}, --{:<20}  {}", flag.shorthand, flag.name, flag.usage));
      }
    });
  }
  const std::string block = fmt::format("{}", fmt::join(missing_flag_messages, "\n"));
  if (missing_flag_messages.size() == 1) {
    return UserFacingError("A required flag is missing. Please make sure you specify:\n" + block,
                           ErrorExitCodeDefault);
  }
  return UserFacingError(
      "Required flags are missing. Please make sure you specify the following required flags:\n" +
          block,
      ErrorExitCodeDefault);
}

}  // namespace

UserFacingError UnknownErrorCatchAll(const Error& error) {
  return UserFacingError(
      fmt::format("Encountered an error during command execution: {}", error.text()),
      ErrorExitCodeDefault);
}

UserFacingError RewriteUnknownMessage(const Error& error, cli::Command* actual_cmd) {
  // The parser's wording: required flag(s) "a", "b" not set.
  static const RE2 kRequiredFlagMissing(R"(required flag\(s\) [a-zA-Z0-9_\-\",\s]+ not set)");
  if (RE2::PartialMatch(error.text(), kRequiredFlagMissing)) {
    return RewriteRequiredFlagMissingError(actual_cmd);
  }
  return UnknownErrorCatchAll(error);
}

}  // namespace nimbo::errors
