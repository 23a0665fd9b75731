#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <cstdint>
#include <functional>
#include <thread>

namespace nimbo::testing {

// The event loop of an in-process test server: an io_context run by a thread of its own and,
// for a TCP server, a listener on 127.0.0.1 at a port the system picks, which hands every
// connection it accepts to the server on that thread.
//
// The owner declares it before whatever the handlers use (sessions, settings, counters) and
// calls Stop() first when it goes, so that no handler runs while those are destroyed.
class ServerThread {
 public:
  using Tcp = boost::asio::ip::tcp;

  ServerThread() = default;
  ~ServerThread();
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;

  boost::asio::io_context& context() { return context_; }

  // Listens on 127.0.0.1, then accepts for ever on the thread, started now, calling
  // `on_connection` with each connection. On failure nothing runs.
  boost::system::error_code Listen(std::function<void(Tcp::socket)> on_connection);

  // Starts the thread, for a server that waits on sockets of its own.
  void Run();

  // The listener's port; 0 when nothing listens.
  std::uint16_t port() const;

  // Stops the loop and waits for the thread; no handler runs after it returns.
  void Stop();

 private:
  void Accept();

  boost::asio::io_context context_;
  Tcp::acceptor acceptor_{context_};
  std::function<void(Tcp::socket)> on_connection_;
  std::thread thread_;
};

}  // namespace nimbo::testing
