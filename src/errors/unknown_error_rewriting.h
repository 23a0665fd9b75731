#pragma once

#include "base/error.h"
#include "errors/user_facing_error.h"

namespace nimbo::errors {

// Code 1 with "Encountered an error during command execution: " and the error's text.
UserFacingError UnknownErrorCatchAll(const Error& error);

}  // namespace nimbo::errors
