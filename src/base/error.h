#pragma once

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace nimbo {

namespace errors {
class UserFacingError;  // the failure as the user sees it; made and read by the errors library
}  // namespace errors

// An error is a value: a default-constructed Error means success. A failure carries its
// text and, when it has one, the gRPC status of a failed call or the user-facing kind with
// its exit code, so the exit path can ask what an error is without searching wrapped text.
class [[nodiscard]] Error {
 public:
  struct GrpcStatus {
    int code = 0;
    std::string message;
  };
  // What a failure is, where a caller must tell it apart by more than its text and status.
  enum class Kind {
    kFailure,
    kRequiredFlagsMissing,  // the parser found required flags that the command line did not set
    kUndecodableAnswer,     // a remote call was answered with bytes that are not its answer
  };

  Error() = default;

  // A plain failure with the given text.
  static Error New(std::string text) { return Error(Payload{std::move(text)}); }

  static Error RequiredFlagsMissing(std::string text) {
    Payload payload{std::move(text)};
    payload.kind = Kind::kRequiredFlagsMissing;
    return Error(std::move(payload));
  }

  template <typename... Args>
  static Error Format(fmt::format_string<Args...> format, Args&&... args) {
    return New(fmt::format(format, std::forward<Args>(args)...));
  }

  // The failure of a remote call: the error itself carries the status.
  static Error FromGrpcStatus(int code, std::string message, std::string text,
                              Kind kind = Kind::kFailure) {
    Payload payload{std::move(text)};
    payload.kind = kind;
    payload.grpc = GrpcStatus{code, std::move(message)};
    return Error(std::move(payload));
  }

  // A failure written for the user; `text` is its human form. Made by UserFacingError::ToError.
  static Error FromUserFacing(std::shared_ptr<const errors::UserFacingError> user_facing,
                              std::string text) {
    Payload payload{std::move(text)};
    payload.user = std::move(user_facing);
    return Error(std::move(payload));
  }

  bool ok() const { return payload_ == nullptr; }
  explicit operator bool() const { return payload_ != nullptr; }

  // The error's text, as `%v` of it prints; empty for success.
  const std::string& text() const {
    static const std::string kEmpty;
    return payload_ ? payload_->text : kEmpty;
  }

  const std::optional<GrpcStatus>& grpc_status() const {
    static const std::optional<GrpcStatus> kNone;
    return payload_ ? payload_->grpc : kNone;
  }

  // The user-facing error this failure is, or nullptr.
  const errors::UserFacingError* user_facing() const {
    return payload_ ? payload_->user.get() : nullptr;
  }

  Kind kind() const { return payload_ ? payload_->kind : Kind::kFailure; }

 private:
  struct Payload {
    explicit Payload(std::string t) : text(std::move(t)) {}
    std::string text;
    Kind kind = Kind::kFailure;
    std::optional<GrpcStatus> grpc;
    std::shared_ptr<const errors::UserFacingError> user;
  };
  explicit Error(Payload p) : payload_(std::make_shared<const Payload>(std::move(p))) {}

  std::shared_ptr<const Payload> payload_;
};

}  // namespace nimbo

template <>
struct fmt::formatter<nimbo::Error> : fmt::formatter<std::string_view> {
  auto format(const nimbo::Error& e, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(e.text(), ctx);
  }
};
