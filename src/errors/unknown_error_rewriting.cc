#include "errors/unknown_error_rewriting.h"

namespace nimbo::errors {

UserFacingError UnknownErrorCatchAll(const Error& error) {
  return UserFacingError(
      fmt::format("Encountered an error during command execution: {}", error.text()),
      ErrorExitCodeDefault);
}

}  // namespace nimbo::errors
