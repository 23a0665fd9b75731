#pragma once

#include <string_view>

namespace nimbo::globalopts {

// Whether `endpoint` is host:port as --endpoint takes it: a host name, an IPv4 address in dotted
// decimal or an IPv6 address in brackets, a colon, and a decimal port from 1 to 65535. Nothing
// else is allowed around it, not even white space.
bool IsHostPort(std::string_view endpoint);

}  // namespace nimbo::globalopts
