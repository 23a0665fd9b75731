#pragma once

#include <iosfwd>
#include <memory>

#include "base/io.h"
#include "log/level.h"
#include "log/logger.h"

namespace nimbo::log {

// The human-friendly logger: coloured plain lines. Standard output carries informational lines,
// results and the final error; standard error carries warnings, error details, debug and trace.
// When the environment sets NO_COLOR to a non-empty value the lines carry no colour. When
// standard error is a terminal and the level shows information, it shows statuses there
// (Logger::Status).
std::unique_ptr<Logger> NewHumanFriendlyLogger(Level level, Io& io);

std::unique_ptr<Logger> NewHumanFriendlyLoggerWithWriters(Level level, std::ostream& out,
                                                          std::ostream& err);

}  // namespace nimbo::log
