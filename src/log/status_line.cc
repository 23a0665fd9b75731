#include "log/status_line.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "log/terminal_text.h"
#include "text/display_width.h"
#include "text/line_breaks.h"

namespace nimbo::log {
namespace {

// Back to the start of the line and clear it. It clears one row only: a status must never wrap.
constexpr std::string_view kErase = "\r\x1b[K";
constexpr int kAssumedColumns = 80;

// `text` as one row of plain text: line breaks, tabs and other control characters escaped.
std::string OneRow(std::string_view text) {
  std::string row;
  for (const char c : EscapeControlCharacters(text::EscapeLineBreaks(text))) {
    if (c == '\t') {
      row += "\\t";
    } else {
      row += c;
    }
  }
  return row;
}

}  // namespace

void StatusLine::Show(std::string_view text, std::string_view kept_end) {
  std::lock_guard lock(mu_);
  if (broken_) return;
  const std::string end = OneRow(kept_end);
  const std::size_t room = Room();
  const std::size_t end_columns = text::DisplayColumns(end);
  const std::string line =
      end_columns > room ? "" : text::CutToColumns(OneRow(text), room - end_columns) + end;
  if (line.empty()) {
    Erase();
    return;
  }
  Write(std::string(kErase) + (colour_ ? "\x1b[2m" + line + "\x1b[0m" : line));
  shown_ = !broken_;
}

std::unique_lock<std::mutex> StatusLine::Hold() {
  std::unique_lock lock(mu_);
  Erase();
  return lock;
}

std::size_t StatusLine::Room() const {
  const std::optional<int> asked = columns_ ? columns_() : std::nullopt;
  const int columns = asked.value_or(kAssumedColumns);
  // The last column stays free: terminals differ on whether a character there wraps at once.
  return static_cast<std::size_t>(std::max(columns - 1, 0));
}

void StatusLine::Erase() {
  if (shown_) Write(kErase);
  shown_ = false;
}

void StatusLine::Write(std::string_view bytes) {
  terminal_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  terminal_.flush();
  if (!terminal_) {
    // The stream's failure must not reach the lines the logger writes to it later.
    terminal_.clear();
    broken_ = true;
  }
}

}  // namespace nimbo::log
