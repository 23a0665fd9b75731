#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "errors/user_facing_error.h"

namespace nimbo::errors {

// Code 1 with "Encountered an error during command execution: " and the error's text.
UserFacingError UnknownErrorCatchAll(const Error& error);

// A required flag that the command line did not set, as the rewritten message lists it.
struct UnsetRequiredFlag {
  std::string shorthand;
  std::string name;
  std::string usage;
};

// The parser's report of unset required flags becomes a list of `unset_flags`, the flags that the
// command that was running still needs (code 1); any other error goes to UnknownErrorCatchAll.
UserFacingError RewriteUnknownMessage(const Error& error,
                                      const std::vector<UnsetRequiredFlag>& unset_flags);

}  // namespace nimbo::errors
