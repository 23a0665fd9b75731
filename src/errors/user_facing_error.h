#pragma once

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"

namespace nimbo::errors {

// Exit codes of failures; the tool's own logic produces no other non-zero code.
inline constexpr int ErrorExitCodeDefault = 1;     // every failure without a gRPC status
inline constexpr int ErrorExitCodeConnection = 4;  // a remote call failed with a gRPC status

// A failure as the user sees it: a complete sentence and the process exit code.
class UserFacingError {
 public:
  UserFacingError(std::string message, int exit_code)
      : message_(std::move(message)), exit_code_(exit_code) {}

  int ExitCode() const { return exit_code_; }
  // {"errorMessage":…,"errorCode":N}, compact.
  std::string JSON() const;
  const std::string& Message() const { return message_; }
  // The message, followed by " (error N)" unless the code is the default one.
  std::string String() const;

  // The error value that carries this failure to the error exit.
  Error ToError() const {
    return Error::FromUserFacing(std::make_shared<const UserFacingError>(*this), String());
  }

 private:
  std::string message_;
  int exit_code_;
};

// A user-facing error with the default exit code and the formatted message.
template <typename... Args>
Error NewUserFacingError(fmt::format_string<Args...> format, Args&&... args) {
  return UserFacingError(fmt::format(format, std::forward<Args>(args)...), ErrorExitCodeDefault)
      .ToError();
}

template <typename... Args>
Error NewUserFacingErrorWithCode(int exit_code, fmt::format_string<Args...> format,
                                 Args&&... args) {
  return UserFacingError(fmt::format(format, std::forward<Args>(args)...), exit_code).ToError();
}

// The user-facing error that `error` itself is; errors that merely contain one in their text
// are not.
std::optional<UserFacingError> UnwrapUserFacingError(const Error& error);

// Code 4 with the status's canonical code name and message when `error` itself carries the
// gRPC status of a failed call; wrapped errors are not searched.
std::optional<UserFacingError> UnwrapGRPCErrorAsUserFacingError(const Error& error);

}  // namespace nimbo::errors
