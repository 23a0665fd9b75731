#pragma once

#include "base/error.h"
#include "errors/user_facing_error.h"

namespace nimbo::cli {
class Command;
}  // namespace nimbo::cli

namespace nimbo::errors {

// Code 1 with "Encountered an error during command execution: " and the error's text.
UserFacingError UnknownErrorCatchAll(const Error& error);

// The parser's report of unset required flags becomes a list of the flags that `actual_cmd`, the
// command that was running, still needs (code 1); any other error goes to UnknownErrorCatchAll.
UserFacingError RewriteUnknownMessage(const Error& error, cli::Command* actual_cmd);

}  // namespace nimbo::errors
