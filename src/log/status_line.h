#pragma once

#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>

namespace nimbo::log {

// A one-line status on a terminal, such as "Waiting for operation x… 12s": each status is drawn
// over the one before, and the line is erased before any other line goes to either standard
// stream, so that no output ever shows a piece of it.
// `text` cut to at most `max_bytes` bytes without splitting a UTF-8 sequence, ending in "…" when
// cut.
std::string ShortenForStatus(std::string_view text, size_t max_bytes);

class StatusLine {
 public:
  // Draws on `terminal`, dimmed when `colour`.
  StatusLine(std::ostream& terminal, bool colour) : terminal_(terminal), colour_(colour) {}

  // Replaces the status with `text`, its control characters escaped and cut to one terminal
  // line; an empty text erases it. A status that cannot be written is given up for good.
  void Show(std::string_view text);

  // Erases the status and keeps it away until the returned lock goes: a line written while
  // holding it appears in place of the status.
  [[nodiscard]] std::unique_lock<std::mutex> Hold();

 private:
  void Write(std::string_view bytes);

  std::ostream& terminal_;
  const bool colour_;
  std::mutex mu_;
  bool shown_ = false;
  bool broken_ = false;
};

}  // namespace nimbo::log
