#pragma once

#include <string>

namespace nimbo::globalopts {

// The tool's version, set by the build: "<yyyymmdd>.<hhmmss>.<10 hex digits of the revision>".
extern const std::string Version;
// "nimbo/<Version> (<system>; <processor>)", such as "nimbo/20261217.101500.0123456789 (linux;
// amd64)": the user agent of both connections, the gRPC channel and the token request.
extern const std::string DefaultUserAgent;

}  // namespace nimbo::globalopts
