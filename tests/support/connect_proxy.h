#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nimbo::testing {

// A local HTTP proxy that tunnels with CONNECT. It listens on 127.0.0.1 and takes every
// CONNECT to 127.0.0.1 on the port the request names, whatever its host: a name that resolves
// nowhere still reaches the test's servers, so a connection that works went through the proxy.
// It records each CONNECT request.
class ConnectProxy {
 public:
  struct Request {
    std::string target;         // "host:port"
    std::string authorization;  // the Proxy-Authorization header, or empty
  };

  // `refuse_with`: 0 to tunnel, any other HTTP status to answer every CONNECT with it.
  explicit ConnectProxy(int refuse_with = 0);
  ~ConnectProxy();
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  // From now on a CONNECT to `target` ("host:port") goes to 127.0.0.1:<port> instead: a program
  // whose servers are fixed at build time reaches the test's.
  void Route(const std::string& target, uint16_t port);

  // http://127.0.0.1:<port>
  std::string url() const;
  std::vector<Request> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbo::testing
