#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>

#include "log/logger.h"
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

 protected:
  TwoStreamLogger(Level level, std::ostream& out, std::ostream& err, Formatter formatter,
                  Clock now);

  // Hands an output value that could not be rendered to the handler; without one, reports
  // the error on standard error and aborts, as for any broken internal invariant.
  void HandleLoggingError(const Error& error);

  StreamLogger stdout_;
  StreamLogger stderr_;

 private:
  std::ostream& err_;
  std::function<void(const Error&)> error_handler_;
};

}  // namespace nimbo::log
