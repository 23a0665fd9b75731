#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace google::protobuf {
class Message;
}  // namespace google::protobuf

namespace nimbo::errors {
class UserFacingError;
}  // namespace nimbo::errors

namespace nimbo::log {

// A result value that renders itself, as the text of one JSON object and as human text.
class CustomGuaranteedMessage {
 public:
  virtual ~CustomGuaranteedMessage() = default;
  virtual std::string JSON() const = 0;
  virtual std::string String() const = 0;
};

// The one output interface of the commands: results, diagnostics and the final error. The
// implementation chooses stream, level, decoration and encoding (human-friendly or JSON).
// The formatting operations take {fmt} format strings.
class Logger {
 public:
  virtual ~Logger() = default;

  template <typename... Args>
  void Debugf(fmt::format_string<Args...> format, Args&&... args) {
    LogText(TextKind::kDebug, fmt::format(format, std::forward<Args>(args)...));
  }

  // Details of a failure that the final error will summarise.
  template <typename... Args>
  void DetailedErrorf(fmt::format_string<Args...> format, Args&&... args) {
    LogText(TextKind::kDetailedError, fmt::format(format, std::forward<Args>(args)...));
  }

  // A command's result. An absent value goes to the marshal-error path.
  virtual void GuaranteedOutput(const CustomGuaranteedMessage* message) = 0;

  // A command's result given as a protobuf message, in its JSON mapping. An absent message or
  // one the mapping refuses goes to the marshal-error path.
  virtual void GuaranteedOutputProto(const google::protobuf::Message* message) = 0;

  template <typename... Args>
  void Infof(fmt::format_string<Args...> format, Args&&... args) {
    LogText(TextKind::kInfo, fmt::format(format, std::forward<Args>(args)...));
  }

  virtual bool IsHumanFriendly() const = 0;

  // Whether Status shows anything: only on a terminal, in the human-friendly mode, at levels
  // that show information.
  virtual bool ShowsStatus() const { return false; }

  // Shows a one-line status of a wait on standard error until the next status, an empty one
  // (which erases it), or any other line, before which it is erased. The status is `text`
  // followed by `kept_end`; where the terminal is too narrow for both, `text` is cut and
  // `kept_end` never is.
  virtual void Status(std::string_view /*text*/, std::string_view /*kept_end*/) {}

  // Receives the errors of the marshal-error path, replacing any earlier handler. Without a
  // handler such an error stops the process as an internal failure.
  virtual void SetMarshallErrorHandler(std::function<void(const Error&)> handler) = 0;

  // Receives the reason when a line cannot be written to standard output, the stream of the
  // results, replacing any earlier handler. Without a handler the failure is reported on
  // standard error and logging goes on.
  virtual void SetOutputWriteErrorHandler(std::function<void(const std::string& why)> handler) = 0;

  template <typename... Args>
  void Tracef(fmt::format_string<Args...> format, Args&&... args) {
    LogText(TextKind::kTrace, fmt::format(format, std::forward<Args>(args)...));
  }

  // The final error of a run. An absent value goes to the marshal-error path.
  virtual void UserFacingError(const errors::UserFacingError* error) = 0;

  template <typename... Args>
  void Warnf(fmt::format_string<Args...> format, Args&&... args) {
    LogText(TextKind::kWarn, fmt::format(format, std::forward<Args>(args)...));
  }

 protected:
  // Which formatting operation produced a text.
  enum class TextKind { kDebug, kDetailedError, kInfo, kTrace, kWarn };
  virtual void LogText(TextKind kind, std::string text) = 0;
};

}  // namespace nimbo::log
