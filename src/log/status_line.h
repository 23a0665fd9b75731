#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace nimbo::log {

// A one-line status on a terminal, such as "Waiting for operation x… 12s": each status is drawn
// over the one before, and the line is erased before any other line goes to either standard
// stream, so that no output ever shows a piece of it.
class StatusLine {
 public:
  // The terminal's width in columns as it is now, or nullopt when unknown (80 is assumed).
  using Columns = std::function<std::optional<int>()>;

  // Draws on `terminal`, dimmed when `colour`, asking `columns` for the width at each drawing.
  StatusLine(std::ostream& terminal, bool colour, Columns columns)
      : terminal_(terminal), colour_(colour), columns_(std::move(columns)) {}

  // Replaces the status with `text` followed by `kept_end`, both with their control characters
  // escaped, kept to one row of the terminal as wide as it is now: `text` is cut to make room,
  // `kept_end` (a counter, say) never is; when even `kept_end` does not fit, nothing is drawn.
  // An empty status erases it. A status that cannot be written is given up for good.
  void Show(std::string_view text, std::string_view kept_end);

  // Erases the status and keeps it away until the returned lock goes: a line written while
  // holding it appears in place of the status.
  [[nodiscard]] std::unique_lock<std::mutex> Hold();

 private:
  // The columns a status may fill now.
  std::size_t Room() const;
  void Erase();
  void Write(std::string_view bytes);

  std::ostream& terminal_;
  const bool colour_;
  const Columns columns_;
  std::mutex mu_;
  bool shown_ = false;
  bool broken_ = false;
};

}  // namespace nimbo::log
