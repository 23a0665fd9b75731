/*
 * Builds the JSON-mode logger as a TwoStreamLogger fed by FormatProgrammatic. The streams and
 * clock come either from an Io or from the caller directly.
 */
#include "log/programmatic_logger.h"

#include <utility>

#include "log/programmatic_formatter.h"
#include "log/two_stream_logger.h"

namespace nimbo::log {

std::unique_ptr<Logger> NewProgrammaticJSONLogger(Level level, Io& io) {
  // The Io's stream pointers are dereferenced here, so both must be set before the call.
  return std::make_unique<TwoStreamLogger>(OutputMode::kJson, level, *io.out, *io.err,
                                           FormatProgrammatic, io.now);
}

std::unique_ptr<Logger> NewProgrammaticJSONLoggerWithWriters(Level level, std::ostream& out,
                                                             std::ostream& err, Clock now) {
  return std::make_unique<TwoStreamLogger>(OutputMode::kJson, level, out, err, FormatProgrammatic,
                                           std::move(now));
}

}  // namespace nimbo::log
