/*
 * Writes each accepted entry to one stream and reports failures on a second stream or to a
 * handler. Log filters by threshold and stamps the time, then formats, writes and flushes while
 * holding the status line's hold and the logger's mutex. The write-failure handler runs only after
 * both locks are released.
 */
#include "log/stream_logger.h"

#include <fmt/format.h>

#include <cerrno>
#include <ostream>
#include <utility>

#include "base/system_error_text.h"

namespace nimbo::log {

StreamLogger::StreamLogger(std::ostream& out, std::ostream& failures, Formatter formatter,
                           Level threshold, Clock now)
    : out_(out),
      failures_(failures),
      formatter_(formatter),
      threshold_(threshold),
      now_(std::move(now)) {}

void StreamLogger::Log(Level level, std::string message, bool is_json) {
  // A greater level is more verbose: with threshold kWarn, kError and kWarn pass while kInfo and
  // kTrace are dropped.
  if (level > threshold_) return;
  const Entry entry{level, std::move(message), now_(), is_json};
  std::string why;
  {
    // The status hold is taken before mu_ in every call, so loggers that share one status line
    // take the two locks in one order.
    std::unique_lock<std::mutex> status_hold;
    if (status_ != nullptr) status_hold = status_->Hold();
    std::lock_guard lock(mu_);
    const Result<std::string> formatted = formatter_(entry);
    if (!formatted.ok()) {
      failures_ << fmt::format("Failed to obtain reader, {}\n", formatted.error()) << std::flush;
      return;
    }
    const std::string& line = *formatted;
    // errno is cleared so that a failed write reports its own code, not one left by an earlier
    // call.
    errno = 0;
    // Flushed per entry, so lines of the two streams reach a shared terminal in logging order.
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.flush();
    if (out_) return;
    why = WriteFailureText(errno);
    // Clearing the error state lets the next entry be written, so each later failure is reported
    // again.
    out_.clear();
    if (!write_failure_handler_) {
      failures_ << fmt::format("Failed to write to log, {}\n", why) << std::flush;
      return;
    }
  }
  // Outside the lock: the handler may end the run.
  write_failure_handler_(why);
}

}  // namespace nimbo::log
