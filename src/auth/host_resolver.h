#pragma once

#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "base/result.h"

namespace nimbo::auth {

// The addresses of `host`: an IP address (IPv4, or IPv6 bare or in brackets) is itself, with no
// query sent; a name is found the way the gRPC channel finds it: through c-ares, which reads
// the hosts file and asks the DNS servers of the system's resolver configuration itself. Unlike
// the C library's getaddrinfo it loads no NSS module, which in this static program would work
// only with the C library it was built with, and both connections agree on what a name means.
// `dns_servers` ("127.0.0.1:5353,...") replaces the system's DNS servers when not empty.
// Fails with the resolver's reason, or "no answer in time" once `deadline` passes.
Result<std::vector<boost::asio::ip::address>> ResolveHost(
    const std::string& host, std::chrono::steady_clock::time_point deadline,
    const std::string& dns_servers = "");

}  // namespace nimbo::auth
