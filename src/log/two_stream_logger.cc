#include "log/two_stream_logger.h"

#include <fmt/format.h>

#include <cstdlib>
#include <ostream>
#include <utility>

namespace nimbo::log {

TwoStreamLogger::TwoStreamLogger(Level level, std::ostream& out, std::ostream& err,
                                 Formatter formatter, Clock now)
    : stdout_(out, err, formatter, level, now),
      stderr_(err, err, formatter, level, now),
      err_(err) {}

void TwoStreamLogger::EnableStatusLine(bool colour, StatusLine::Columns columns) {
  status_ = std::make_unique<StatusLine>(err_, colour, std::move(columns));
  stdout_.SetStatusLine(status_.get());
  stderr_.SetStatusLine(status_.get());
}

void TwoStreamLogger::SetMarshallErrorHandler(std::function<void(const Error&)> handler) {
  error_handler_ = std::move(handler);
}

void TwoStreamLogger::HandleLoggingError(const Error& error) {
  if (error_handler_) {
    error_handler_(error);
    return;
  }
  err_ << fmt::format("Internal error: {}\n", error) << std::flush;
  std::abort();
}

}  // namespace nimbo::log
