#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbo::text {

struct HostPort {
  std::string host;  // a host name or an IP address, without brackets
  std::string port;  // decimal, from 1 to 65535
};

// `endpoint` read as host:port: a host name, an IPv4 address in dotted decimal or an IPv6
// address in brackets, a colon, and a decimal port from 1 to 65535. Nothing else is allowed
// around it, not even white space. Nothing for any other text.
std::optional<HostPort> ParseHostPort(std::string_view endpoint);

}  // namespace nimbo::text
