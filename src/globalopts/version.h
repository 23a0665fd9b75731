#pragma once

#include <string>

namespace nimbo::globalopts {

// The tool's version, set by the build: "<yyyymmdd>.<hhmmss>.<10 hex digits of the revision>".
extern const std::string Version;
// "nimbo/" + Version, sent as the user agent of every connection.
extern const std::string DefaultUserAgent;

}  // namespace nimbo::globalopts
