#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/result.h"

namespace nimbo::log {

// Severity of a log entry, most severe first. An entry is written when its level is at most
// the logger's configured level.
enum class Level : std::uint32_t {
  kPanic = 0,
  kFatal = 1,
  kError = 2,
  kWarn = 3,
  kInfo = 4,
  kDebug = 5,
  kTrace = 6,
};

// The level named by `text`, ignoring case ("warn" and "warning" are the same level); for any
// other text the info level and "Not a valid logger level: <text>".
Result<Level> ParseLevel(std::string_view text);

// The name written in JSON mode: "warning" for warn, "unknown" for a number outside the table.
std::string_view LevelName(Level level);

}  // namespace nimbo::log
