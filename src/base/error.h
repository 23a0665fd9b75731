#pragma once

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace nimbo {

// An error is a value: a default-constructed Error means success. A failure carries its
// text and, when it has one, the gRPC status of a failed call or the user-facing kind with
// its exit code, so the exit path can ask what an error is without searching wrapped text.
class [[nodiscard]] Error {
 public:
  struct GrpcStatus {
    int code = 0;
    std::string message;
  };
  struct UserFacing {
    std::string message;
    int exit_code = 1;
  };

  Error() = default;

  // A plain failure with the given text.
  static Error New(std::string text) { return Error(Payload{std::move(text), {}, {}}); }

  template <typename... Args>
  static Error Format(fmt::format_string<Args...> format, Args&&... args) {
    return New(fmt::format(format, std::forward<Args>(args)...));
  }

  // The failure of a remote call: the error itself carries the status.
  static Error FromGrpcStatus(int code, std::string message, std::string text) {
    return Error(Payload{std::move(text), GrpcStatus{code, std::move(message)}, {}});
  }

  // A failure written for the user; `text` is its human form.
  static Error FromUserFacing(std::string message, int exit_code, std::string text) {
    return Error(Payload{std::move(text), {}, UserFacing{std::move(message), exit_code}});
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

  const std::optional<UserFacing>& user_facing() const {
    static const std::optional<UserFacing> kNone;
    return payload_ ? payload_->user : kNone;
  }

 private:
  struct Payload {
    std::string text;
    std::optional<GrpcStatus> grpc;
    std::optional<UserFacing> user;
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
