#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "log/logger.h"
#include "log/status_line.h"
#include "log/stream_logger.h"

namespace nimbo::log {

// How a logger renders what it writes.
enum class OutputMode {
  // Results as indented JSON or text, informational lines on standard output.
  kHuman,
  // Results as one JSON object per line; standard output carries only results and the final
  // error, so informational lines go to standard error at debug level.
  kJson,
};

// Both output modes: a stream logger for standard output and one for standard error with the
// same threshold and formatter, the routing of each kind of text, and the marshal-error path.
class TwoStreamLogger final : public Logger {
 public:
  TwoStreamLogger(OutputMode mode, Level level, std::ostream& out, std::ostream& err,
                  Formatter formatter, Clock now);

  // Draws the statuses on standard error, dimmed when `colour`, as wide as `columns` says.
  void EnableStatusLine(bool colour, StatusLine::Columns columns);

  void GuaranteedOutput(const CustomGuaranteedMessage* message) override;
  void GuaranteedOutputProto(const google::protobuf::Message* message) override;
  bool IsHumanFriendly() const override { return mode_ == OutputMode::kHuman; }
  void SetMarshallErrorHandler(std::function<void(const Error&)> handler) override;
  void SetOutputWriteErrorHandler(std::function<void(const std::string& why)> handler) override {
    stdout_.SetWriteFailureHandler(std::move(handler));
  }
  bool ShowsStatus() const override { return status_ != nullptr; }
  void Status(std::string_view text, std::string_view kept_end) override {
    if (status_) status_->Show(text, kept_end);
  }
  void UserFacingError(const errors::UserFacingError* error) override;

 protected:
  void LogText(TextKind kind, std::string text) override;

 private:
  // Hands an output value that could not be rendered to the handler; without one, reports
  // the error on standard error and aborts, as for any broken internal invariant.
  void HandleLoggingError(const Error& error);

  // What an absent value is reported as.
  const char* NilValueText() const;

  // A result on standard output, marked as JSON in the JSON mode.
  void WriteResult(Level level, std::string text);

  const OutputMode mode_;
  StreamLogger stdout_;
  StreamLogger stderr_;
  std::ostream& err_;
  std::unique_ptr<StatusLine> status_;
  std::function<void(const Error&)> error_handler_;
};

}  // namespace nimbo::log
