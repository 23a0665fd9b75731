/*
 * Turns errors with no more specific rewrite into user-facing messages with the default exit code.
 * The parser's missing-required-flags error is recognised by its kind, not its text, and becomes a
 * list built from the caller's flags. Any other error gets a generic prefix.
 */
#include "errors/unknown_error_rewriting.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace nimbo::errors {
namespace {

// One line for each unset required flag, in the order given. The names in the parser's message
// are not used.
UserFacingError RewriteRequiredFlagMissingError(const std::vector<UnsetRequiredFlag>& unset_flags) {
  // The name is left-aligned to 20 characters but never cut: "id" gets 18 spaces, while a
  // 26-character name gets none and shifts its usage right. An empty shorthand leaves a bare "-,".
  std::vector<std::string> missing_flag_messages;
  for (const UnsetRequiredFlag& flag : unset_flags) {
    missing_flag_messages.push_back(
        fmt::format("  -{}, --{:<20}  {}", flag.shorthand, flag.name, flag.usage));
  }
  const std::string block = fmt::format("{}", fmt::join(missing_flag_messages, "\n"));
  // Only exactly one flag gets the singular heading; an empty list falls to the plural one with
  // nothing after its line break.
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

UserFacingError RewriteUnknownMessage(const Error& error,
                                      const std::vector<UnsetRequiredFlag>& unset_flags) {
  // The kind decides, so an Error::New with the same words goes to the catch-all.
  if (error.kind() == Error::Kind::kRequiredFlagsMissing) {
    return RewriteRequiredFlagMissingError(unset_flags);
  }
  return UnknownErrorCatchAll(error);
}

}  // namespace nimbo::errors
