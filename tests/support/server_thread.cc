/*
 * Runs an io_context on a thread of its own: Listen binds a loopback acceptor to port 0 so the
 * system picks the port, queues an accept that queues the next one after each connection, and
 * starts the thread; Stop halts the loop and joins it.
 */
#include "support/server_thread.h"

#include <utility>

namespace nimbo::testing {

ServerThread::~ServerThread() { Stop(); }

boost::system::error_code ServerThread::Listen(std::function<void(Tcp::socket)> on_connection) {
  boost::system::error_code ec;
  acceptor_.open(Tcp::v4(), ec);
  if (!ec) acceptor_.bind({boost::asio::ip::address_v4::loopback(), 0}, ec);
  if (!ec) acceptor_.listen(boost::asio::socket_base::max_listen_connections, ec);
  if (ec) return ec;
  on_connection_ = std::move(on_connection);
  Accept();
  Run();
  return ec;
}

void ServerThread::Accept() {
  acceptor_.async_accept([this](boost::system::error_code ec, Tcp::socket socket) {
    // An error ends the chain, because no further accept is queued after it.
    if (ec) return;
    on_connection_(std::move(socket));
    Accept();
  });
}

void ServerThread::Run() {
  thread_ = std::thread([this] { context_.run(); });
}

std::uint16_t ServerThread::port() const {
  boost::system::error_code ec;
  return acceptor_.local_endpoint(ec).port();
}

void ServerThread::Stop() {
  context_.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace nimbo::testing
