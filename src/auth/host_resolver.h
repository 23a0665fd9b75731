#pragma once

#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "base/result.h"

namespace nimbo::auth {

// The addresses of `host` (a name or an IP address), found the way the gRPC channel finds them:
// through c-ares, which reads the hosts file and asks the DNS servers of the system's resolver
// configuration itself. Unlike the C library's getaddrinfo it loads no NSS module, which in this
// static program would work only with the C library it was built with, and both connections
// agree on what a name means. Fails with the resolver's reason, or "no answer in time" once
// `deadline` passes.
Result<std::vector<boost::asio::ip::address>> ResolveHost(
    const std::string& host, std::chrono::steady_clock::time_point deadline);

}  // namespace nimbo::auth
