#include "log/stream_logger.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <utility>

namespace nimbo::log {

StreamLogger::StreamLogger(std::ostream& out, std::ostream& failures, Formatter formatter,
                           Level threshold, Clock now)
    : out_(out),
      failures_(failures),
      formatter_(formatter),
      threshold_(threshold),
      now_(std::move(now)) {}

void StreamLogger::Log(Level level, std::string message, bool is_json) {
  if (level > threshold_) return;
  const Entry entry{level, std::move(message), now_(), is_json};
  std::lock_guard lock(mu_);
  std::string line;
  if (const Error error = formatter_(entry, &line)) {
    failures_ << fmt::format("Failed to obtain reader, {}\n", error) << std::flush;
    return;
  }
  errno = 0;
  // Flushed per entry, so lines of the two streams reach a shared terminal in logging order.
  out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  out_.flush();
  if (!out_) {
    const char* reason = errno != 0 ? std::strerror(errno) : "the stream refused the write";
    out_.clear();
    failures_ << fmt::format("Failed to write to log, {}\n", reason) << std::flush;
  }
}

}  // namespace nimbo::log
