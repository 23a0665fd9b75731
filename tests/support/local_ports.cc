#include "support/local_ports.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace nimbo::testing {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Opens `acceptor` bound to 127.0.0.1 on a port the system picks (without SO_REUSEADDR, which
// on Windows would let another socket share the port); 0 on failure.
int BindLoopback(tcp::acceptor& acceptor) {
  boost::system::error_code error;
  if (!acceptor.open(tcp::v4(), error)) {
    acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0), error);
  }
  if (error) {
    ADD_FAILURE() << "cannot bind a loopback socket: " << error.message();
    return 0;
  }
  return acceptor.local_endpoint().port();
}

}  // namespace

struct SilentLocalListener::Socket {
  asio::io_context context;
  tcp::acceptor acceptor{context};
};

int ClosedLocalPort() {
  asio::io_context context;
  tcp::acceptor acceptor(context);
  return BindLoopback(acceptor);
}

SilentLocalListener::SilentLocalListener() : socket_(std::make_unique<Socket>()) {
  port_ = BindLoopback(socket_->acceptor);
  boost::system::error_code error;
  if (port_ != 0 && socket_->acceptor.listen(16, error)) {
    ADD_FAILURE() << "cannot listen: " << error.message();
  }
}

SilentLocalListener::~SilentLocalListener() = default;

}  // namespace nimbo::testing
