#include "support/local_ports.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nimbo::testing {
namespace {

// A TCP socket bound to 127.0.0.1 on a port the kernel picks; -1 on failure.
int BoundLoopbackSocket(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  auto* generic = reinterpret_cast<sockaddr*>(&addr);
  if (fd < 0 || ::bind(fd, generic, sizeof addr) != 0 || ::getsockname(fd, generic, &len) != 0) {
    ADD_FAILURE() << "cannot bind a loopback socket: " << std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

int ClosedLocalPort() {
  int port = 0;
  const int fd = BoundLoopbackSocket(&port);
  if (fd >= 0) ::close(fd);
  return port;
}

SilentLocalListener::SilentLocalListener() {
  fd_ = BoundLoopbackSocket(&port_);
  if (fd_ >= 0 && ::listen(fd_, 16) != 0) {
    ADD_FAILURE() << "cannot listen: " << std::strerror(errno);
  }
}

SilentLocalListener::~SilentLocalListener() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace nimbo::testing
