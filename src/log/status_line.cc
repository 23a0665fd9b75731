#include "log/status_line.h"

#include <ostream>
#include <string>

#include "log/terminal_text.h"

namespace nimbo::log {
namespace {

// Back to the start of the line and clear it.
constexpr std::string_view kErase = "\r\x1b[K";
// A status longer than a line would wrap, and erasing clears the last row only. Terminals are
// at least 80 columns wide; counting bytes, text in UTF-8 only gets shorter than that.
constexpr size_t kMaxBytes = 79;

}  // namespace

std::string ShortenForStatus(std::string_view text, size_t max_bytes) {
  constexpr std::string_view kEllipsis = "\u2026";
  if (text.size() <= max_bytes) return std::string(text);
  size_t end = max_bytes > kEllipsis.size() ? max_bytes - kEllipsis.size() : 0;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + std::string(kEllipsis);
}

void StatusLine::Show(std::string_view text) {
  std::lock_guard lock(mu_);
  if (broken_) return;
  if (text.empty()) {
    if (shown_) Write(kErase);
    shown_ = false;
    return;
  }
  const std::string line = ShortenForStatus(EscapeControlCharacters(text), kMaxBytes);
  Write(std::string(kErase) + (colour_ ? "\x1b[2m" + line + "\x1b[0m" : line));
  shown_ = !broken_;
}

std::unique_lock<std::mutex> StatusLine::Hold() {
  std::unique_lock lock(mu_);
  if (shown_) Write(kErase);
  shown_ = false;
  return lock;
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
