#pragma once

#include <memory>

namespace nimbo::testing {

// A TCP port on 127.0.0.1 on which nothing listens: the kernel picked it free a moment ago
// and it has been closed again, so connecting to it is refused.
int ClosedLocalPort();

// A TCP socket listening on 127.0.0.1 that never accepts: the kernel completes a client's
// connection, then nothing is ever read or written, as with a hung server.
class SilentLocalListener {
 public:
  SilentLocalListener();
  ~SilentLocalListener();
  SilentLocalListener(const SilentLocalListener&) = delete;
  SilentLocalListener& operator=(const SilentLocalListener&) = delete;

  int port() const { return port_; }

 private:
  struct Socket;  // Asio's, kept out of this header
  std::unique_ptr<Socket> socket_;
  int port_ = 0;
};

}  // namespace nimbo::testing
