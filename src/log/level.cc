/*
 * Converts between level names and the Level enum. ParseLevel lowercases its input and looks it up
 * in a fixed table, where both "warn" and "warning" give kWarn. LevelName maps back, always
 * writing "warning" for kWarn.
 */
#include "log/level.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace nimbo::log {

Result<Level> ParseLevel(std::string_view text) {
  static constexpr std::pair<std::string_view, Level> kLevels[] = {
      {"panic", Level::kPanic}, {"fatal", Level::kFatal},  {"error", Level::kError},
      {"warn", Level::kWarn},   {"warning", Level::kWarn}, {"info", Level::kInfo},
      {"debug", Level::kDebug}, {"trace", Level::kTrace},
  };
  std::string lower(text);
  // Only the copy is lowercased, so the error below quotes the text as typed, for example "Verbose
  // " with its trailing space.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [name, level] : kLevels) {
    if (lower == name) return level;
  }
  return Error::Format("Not a valid logger level: {}", text);
}

std::string_view LevelName(Level level) {
  switch (level) {
    case Level::kPanic:
      return "panic";
    case Level::kFatal:
      return "fatal";
    case Level::kError:
      return "error";
    case Level::kWarn:
      return "warning";
    case Level::kInfo:
      return "info";
    case Level::kDebug:
      return "debug";
    case Level::kTrace:
      return "trace";
  }
  // Reached only for a value cast from a number outside the enumerators, for example
  // static_cast<Level>(7).
  return "unknown";
}

}  // namespace nimbo::log
