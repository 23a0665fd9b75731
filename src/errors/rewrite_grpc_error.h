#pragma once

#include "errors/user_facing_error.h"

namespace nimbo::errors {

// A refused connection to the local API service becomes a hint to check that it runs (code 4);
// with `is_cloud`, or for any other failure, `error` is returned unchanged.
UserFacingError RewriteGRPCErrorMessage(const UserFacingError& error, bool is_cloud);

}  // namespace nimbo::errors
