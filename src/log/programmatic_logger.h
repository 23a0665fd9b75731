#pragma once

#include <iosfwd>
#include <memory>

#include "base/io.h"
#include "log/level.h"
#include "log/logger.h"
#include "log/stream_logger.h"

namespace nimbo::log {

// The JSON logger: one {"level","content","timestamp"} object per line. Standard output carries
// only results and the final error; informational texts are demoted to debug on standard error.
std::unique_ptr<Logger> NewProgrammaticJSONLogger(Level level, Io& io);

// `now` stamps the entries.
std::unique_ptr<Logger> NewProgrammaticJSONLoggerWithWriters(Level level, std::ostream& out,
                                                             std::ostream& err, Clock now);

}  // namespace nimbo::log
