#include "support/local_ports.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace nimbo::testing {

int ClosedLocalPort() {
  namespace asio = boost::asio;
  asio::io_context ioc;
  asio::ip::tcp::acceptor acceptor(ioc);
  boost::system::error_code ec;
  acceptor.open(asio::ip::tcp::v4(), ec);
  if (!ec) acceptor.bind({asio::ip::address_v4::loopback(), 0}, ec);
  if (ec) {
    ADD_FAILURE() << "cannot pick a free port: " << ec.message();
    return 0;
  }
  return acceptor.local_endpoint().port();
}

}  // namespace nimbo::testing
