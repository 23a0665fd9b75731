#pragma once

#include <string>

#include "base/result.h"
#include "log/stream_logger.h"

namespace nimbo::log {

// The human-friendly line: the whole message wrapped once in its level's colour (bright red for
// fatal and error, yellow for warn, white for info, none otherwise), then a newline. The colour
// does not depend on whether the stream is a terminal. Control characters in the message are
// shown escaped (EscapeControlCharacters), so only the colour's own sequences reach the
// terminal. Never fails.
Result<std::string> FormatHuman(const Entry& entry);

// The same line without colour, for users who set NO_COLOR.
Result<std::string> FormatHumanWithoutColour(const Entry& entry);

}  // namespace nimbo::log
