#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace nimbo::testing {

// A DNS server on 127.0.0.1, on a UDP port of its own, that counts the queries it receives and
// either answers every A query with one address (and every other query with no record), or
// never answers at all, like the DNS of a network whose only way out is a proxy.
class FakeDnsServer {
 public:
  // `address`: the IPv4 address of every name; nullopt: silence.
  explicit FakeDnsServer(std::optional<std::string> address = std::nullopt);
  ~FakeDnsServer();
  FakeDnsServer(const FakeDnsServer&) = delete;
  FakeDnsServer& operator=(const FakeDnsServer&) = delete;

  // "127.0.0.1:<port>", as a list of DNS servers takes it.
  std::string server() const;
  int queries() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbo::testing
