#pragma once

#include <string>

#include "base/result.h"
#include "log/stream_logger.h"

namespace nimbo::log {

// The JSON-mode line {"level":…,"content":…,"timestamp":…} and a newline. The content is the
// parsed message for an is_json entry (failing when it is not a JSON object), else
// {"msg": message}; its keys are sorted. The timestamp is the entry's time in UTC, RFC 3339 to
// whole seconds with a Z.
Result<std::string> FormatProgrammatic(const Entry& entry);

}  // namespace nimbo::log
