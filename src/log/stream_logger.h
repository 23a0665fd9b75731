#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>

#include "base/error.h"
#include "base/result.h"
#include "log/level.h"
#include "log/status_line.h"

namespace nimbo::log {

// One log entry as it reaches a formatter.
struct Entry {
  Level level = Level::kInfo;
  std::string message;
  std::chrono::system_clock::time_point time;
  // The message is the text of a JSON object: the entry's whole content, not a plain text.
  bool is_json = false;
};

// Turns an entry into its output line, newline included, or fails.
using Formatter = Result<std::string> (*)(const Entry& entry);

using Clock = std::function<std::chrono::system_clock::time_point()>;

// Writes the entries up to a level threshold to one stream. Each entry is formatted and written
// under the logger's lock, as one uninterrupted write.
class StreamLogger {
 public:
  // Formatting and write failures are reported on `failures`, the process's standard error.
  StreamLogger(std::ostream& out, std::ostream& failures, Formatter formatter, Level threshold,
               Clock now);

  // Drops the entry before any formatting when `level` is above the threshold.
  void Log(Level level, std::string message, bool is_json = false);

  // Erases `status` (shared by both standard streams) before each write.
  void SetStatusLine(StatusLine* status) { status_ = status; }

  // Receives the reason of a failed write instead of the report on `failures`.
  void SetWriteFailureHandler(std::function<void(const std::string& why)> handler) {
    write_failure_handler_ = std::move(handler);
  }

 private:
  std::ostream& out_;
  std::ostream& failures_;
  const Formatter formatter_;
  const Level threshold_;
  const Clock now_;
  std::function<void(const std::string& why)> write_failure_handler_;
  StatusLine* status_ = nullptr;
  std::mutex mu_;
};

}  // namespace nimbo::log
