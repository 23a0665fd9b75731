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

// What both output modes share: a stream logger for standard output and one for standard
// error with the same threshold and formatter, and the marshal-error path.
class TwoStreamLogger : public Logger {
 public:
  void SetMarshallErrorHandler(std::function<void(const Error&)> handler) override;
  void SetOutputWriteErrorHandler(std::function<void(const std::string& why)> handler) override {
    stdout_.SetWriteFailureHandler(std::move(handler));
  }
  bool ShowsStatus() const override { return status_ != nullptr; }
  void Status(std::string_view text, std::string_view kept_end) override {
    if (status_) status_->Show(text, kept_end);
  }

 protected:
  TwoStreamLogger(Level level, std::ostream& out, std::ostream& err, Formatter formatter,
                  Clock now);

  // Draws the statuses on standard error, dimmed when `colour`, as wide as `columns` says.
  void EnableStatusLine(bool colour, StatusLine::Columns columns);

  // Hands an output value that could not be rendered to the handler; without one, reports
  // the error on standard error and aborts, as for any broken internal invariant.
  void HandleLoggingError(const Error& error);

  StreamLogger stdout_;
  StreamLogger stderr_;

 private:
  std::ostream& err_;
  std::unique_ptr<StatusLine> status_;
  std::function<void(const Error&)> error_handler_;
};

}  // namespace nimbo::log
