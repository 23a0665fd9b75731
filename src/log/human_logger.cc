#include "log/human_logger.h"

#include <chrono>
#include <optional>
#include <string>

#include "log/human_formatter.h"
#include "log/two_stream_logger.h"

namespace nimbo::log {
namespace {

// The user asks for no colour by setting NO_COLOR to any non-empty value (no-color.org). An Io
// without an environment, as some tests build, has none.
bool NoColourRequested(const Io& io) {
  if (!io.getenv) return false;
  const std::optional<std::string> value = io.getenv("NO_COLOR");
  return value.has_value() && !value->empty();
}

}  // namespace

std::unique_ptr<Logger> NewHumanFriendlyLogger(Level level, Io& io) {
  const bool colour = !NoColourRequested(io);
  auto logger =
      std::make_unique<TwoStreamLogger>(OutputMode::kHuman, level, *io.out, *io.err,
                                        colour ? FormatHuman : FormatHumanWithoutColour, io.now);
  // A status is information: not at the quieter levels.
  if (io.err_is_terminal && level >= Level::kInfo) logger->EnableStatusLine(colour, io.err_columns);
  return logger;
}

std::unique_ptr<Logger> NewHumanFriendlyLoggerWithWriters(Level level, std::ostream& out,
                                                          std::ostream& err) {
  return std::make_unique<TwoStreamLogger>(OutputMode::kHuman, level, out, err, FormatHuman,
                                           std::chrono::system_clock::now);
}

}  // namespace nimbo::log
