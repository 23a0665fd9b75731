#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace nimbo::auth {

// An HTTP proxy that tunnels a connection with CONNECT.
struct Proxy {
  std::string host;         // a host name or an IP address, without brackets
  std::string port;         // decimal
  std::string credentials;  // "user:password", percent-decoded; empty when the URL has none

  // "http://[user:password@]host:port", percent-encoded again, as the gRPC channel takes it.
  std::string Url() const;
  // "host:port" (an IPv6 address in brackets): how messages name the proxy, never with the
  // credentials.
  std::string Address() const;
};

// The one proxy rule of both TLS connections, the gRPC channel and the token request, as
// command-line tools commonly read it from the environment:
// - HTTPS_PROXY (or https_proxy) names the proxy: http://[user:password@]host[:port][/], the
//   scheme optional, the port 80 when the URL names none. Only plain-HTTP proxies can tunnel.
// - NO_PROXY (or no_proxy) lists, separated by commas, the hosts reached directly: "*" for all,
//   host names (each also covers its subdomains; a leading "." or "*." changes nothing), IP
//   addresses and CIDR ranges, each optionally with ":port" to cover that port alone.
// - Loopback hosts (localhost, 127.0.0.0/8, ::1) are always reached directly.
// The upper-case name wins when both are set and not empty.
class ProxySettings {
 public:
  using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

  // No proxy for any host.
  ProxySettings() = default;
  static ProxySettings FromEnvironment(const EnvLookup& getenv);

  // The proxy for a connection to `host` (a name or an IP address, without brackets) on `port`,
  // or nothing to connect directly. Fails when the connection should use the proxy but its
  // variable does not hold a usable proxy address; the message never repeats the value, which
  // may hold a password.
  Result<std::optional<Proxy>> For(std::string_view host, std::string_view port) const;

 private:
  std::string variable_;             // the name of the variable that named the proxy
  std::string proxy_;                // its value; empty: no proxy
  std::vector<std::string> direct_;  // NO_PROXY's entries, in lower case
};

}  // namespace nimbo::auth
