/*
 * Formats one log entry as a human-readable line, either wrapped in its level's colour or without
 * colour. Both functions escape control characters first, so neither can fail.
 */
#include "log/human_formatter.h"

#include <fmt/format.h>

#include "log/terminal_text.h"

namespace nimbo::log {
namespace {

// The SGR colour code of a level, or 0 for none.
int ColourOf(Level level) {
  switch (level) {
    case Level::kFatal:
    case Level::kError:
      return 91;
    case Level::kWarn:
      return 33;
    case Level::kInfo:
      return 37;
    default:
      return 0;
  }
}

}  // namespace

Result<std::string> FormatHuman(const Entry& entry) {
  const int colour = ColourOf(entry.level);
  const std::string message = EscapeControlCharacters(entry.message);
  // Levels below info have colour 0 and get the bare escaped message and a newline, with no escape
  // sequences at all.
  return colour == 0 ? message + "\n" : fmt::format("\x1b[{}m{}\x1b[0m\n", colour, message);
}

Result<std::string> FormatHumanWithoutColour(const Entry& entry) {
  return EscapeControlCharacters(entry.message) + "\n";
}

}  // namespace nimbo::log
