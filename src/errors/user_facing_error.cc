/*
 * Renders a UserFacingError as plain text or as a JSON object, and builds one from an Error,
 * either the one it carries or its gRPC status wrapped as a connection failure.
 */
#include "errors/user_facing_error.h"

#include "base/grpc_code.h"
#include "text/json_writer.h"

namespace nimbo::errors {

std::string UserFacingError::JSON() const {
  // The doubled braces are literal braces in fmt, around the escaped message and the code.
  return fmt::format(R"({{"errorMessage":{},"errorCode":{}}})", text::EscapeJsonString(message_),
                     exit_code_);
}

std::string UserFacingError::String() const {
  // Code 4, for example, reads "<message> (error 4)".
  if (exit_code_ == ErrorExitCodeDefault) return message_;
  return fmt::format("{} (error {})", message_, exit_code_);
}

std::optional<UserFacingError> UnwrapUserFacingError(const Error& error) {
  if (const UserFacingError* user_facing = error.user_facing()) return *user_facing;
  return std::nullopt;
}

std::optional<UserFacingError> UnwrapGRPCErrorAsUserFacingError(const Error& error) {
  const auto& status = error.grpc_status();
  if (!status) return std::nullopt;
  // The numeric code becomes its name, 14 as Unavailable, and the exit code is the connection one
  // whatever the status.
  return UserFacingError(fmt::format("Encountered connection error: status code {}: {}",
                                     GrpcCodeName(status->code), status->message),
                         ErrorExitCodeConnection);
}

}  // namespace nimbo::errors
