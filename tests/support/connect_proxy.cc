/*
 * Runs a local CONNECT proxy for tests. Each accepted socket gets a Tunnel, kept alive only by the
 * shared pointers its pending handlers capture: it reads the request head, records it through
 * Impl::Route, which also yields any port set by ConnectProxy::Route, and picks a local port. It
 * then answers with a refusal or error status and closes, or answers 200 and relays bytes both
 * ways. Impl's mutex guards the request log and route table, which the tunnels' handlers and the
 * test's own calls both use.
 */
#include "support/connect_proxy.h"

#include <gtest/gtest.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>

#include "support/server_thread.h"

namespace nimbo::testing {

namespace asio = boost::asio;
using Tcp = asio::ip::tcp;
using boost::system::error_code;

struct ConnectProxy::Impl {
  ServerThread server;
  // The status every tunnel refuses with; it is set before Listen, so each tunnel sees the final
  // value.
  int refuse_with = 0;

  // Guards `requests` and `routes` below.
  mutable std::mutex mu;
  std::vector<Request> requests;
  std::map<std::string, uint16_t> routes;

  // The port the proxy tunnels `request` to, or 0; records the request.
  uint16_t Route(const Request& request);
};

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127; header names are
  // compared case-insensitively through this.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The request line's target and the Proxy-Authorization header of a CONNECT request head.
ConnectProxy::Request ParseHead(const std::string& head, bool* is_connect) {
  ConnectProxy::Request request;
  std::istringstream lines(head);
  std::string line;
  // The first line still ends in '\r', but >> splits on whitespace, so "CONNECT db:5432
  // HTTP/1.1\r" gives method "CONNECT" and target "db:5432".
  std::getline(lines, line);
  std::istringstream first(line);
  std::string method;
  first >> method >> request.target;
  *is_connect = method == "CONNECT";
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (Lower(line.substr(0, colon)) == "proxy-authorization") {
      // Keeps the value after the colon minus leading spaces; a later Proxy-Authorization line
      // replaces an earlier one.
      request.authorization = line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  return request;
}

// One client: its CONNECT request, the answer, then bytes relayed both ways until either side
// ends.
class Tunnel : public std::enable_shared_from_this<Tunnel> {
 public:
  // Answers with `refuse_with` unless it is 0; hands each request to `record`, which returns
  // the local port the tunnel goes to (0: the port the request names).
  Tunnel(Tcp::socket client, int refuse_with,
         std::function<uint16_t(const ConnectProxy::Request&)> record)
      : client_(std::move(client)),
        upstream_(client_.get_executor()),
        refuse_with_(refuse_with),
        record_(std::move(record)) {}

  void Start() {
    // The head is read up to the blank line, 64 KiB at most. A longer head ends the read with an
    // error, so OnHead never runs and the tunnel is dropped with its last reference.
    asio::async_read_until(client_, asio::dynamic_buffer(head_, 64 * 1024), "\r\n\r\n",
                           [self = shared_from_this()](error_code ec, size_t n) {
                             if (!ec) self->OnHead(n);
                           });
  }

 private:
  void OnHead(size_t head_size) {
    bool is_connect = false;
    const ConnectProxy::Request request = ParseHead(head_.substr(0, head_size), &is_connect);
    head_.erase(0, head_size);  // what the client sent after the head belongs to the tunnel
    // Every head is recorded before any check, so refused, malformed and non-CONNECT requests
    // appear in requests() as well.
    const uint16_t routed = record_(request);
    // rfind takes the last colon, so "[::1]:443" yields 443. A target with no number gives strtoul
    // 0, which is answered 400, as is a port above 65535.
    const size_t colon = request.target.rfind(':');
    unsigned long port = 0;
    if (is_connect && colon != std::string::npos) {
      port = routed != 0 ? routed : std::strtoul(request.target.c_str() + colon + 1, nullptr, 10);
    }
    if (refuse_with_ != 0 || port == 0 || port > 65535) {
      const int status = refuse_with_ != 0 ? refuse_with_ : 400;
      Answer("HTTP/1.1 " + std::to_string(status) + " Refused\r\nContent-Length: 0\r\n\r\n", false);
      return;
    }
    // The host in the target is ignored; every tunnel goes to 127.0.0.1.
    upstream_.async_connect(
        Tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<uint16_t>(port)),
        [self = shared_from_this()](error_code ec) {
          if (ec) {
            self->Answer("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n", false);
          } else {
            self->Answer("HTTP/1.1 200 Connection established\r\n\r\n", true);
          }
        });
  }

  void Answer(std::string answer, bool tunnel) {
    // `answer_` keeps the text alive until the async write completes; when `tunnel` is false the
    // sockets close once it is sent.
    answer_ = std::move(answer);
    asio::async_write(client_, asio::buffer(answer_),
                      [self = shared_from_this(), tunnel](error_code ec, size_t) {
                        if (ec || !tunnel) {
                          self->Close();
                          return;
                        }
                        // Bytes the client sent past the head were kept in `head_` and are written
                        // upstream here.
                        if (!self->head_.empty()) {
                          asio::async_write(self->upstream_, asio::buffer(self->head_),
                                            [self](error_code e, size_t) {
                                              if (e) self->Close();
                                            });
                        }
                        self->Relay(self->client_, self->upstream_, self->to_upstream_);
                        self->Relay(self->upstream_, self->client_, self->to_client_);
                      });
  }

  // Reads some bytes and writes them all before reading again, so each direction reuses one
  // buffer. End of stream or a read error half-closes the sending side of `to`, letting the other
  // direction finish; a write error closes both sockets.
  void Relay(Tcp::socket& from, Tcp::socket& to, std::array<char, 16384>& buffer) {
    from.async_read_some(asio::buffer(buffer),
                         [self = shared_from_this(), &from, &to, &buffer](error_code ec, size_t n) {
                           if (ec) {
                             error_code ignored;
                             to.shutdown(Tcp::socket::shutdown_send, ignored);
                             return;
                           }
                           asio::async_write(to, asio::buffer(buffer.data(), n),
                                             [self, &from, &to, &buffer](error_code e, size_t) {
                                               if (e) {
                                                 self->Close();
                                                 return;
                                               }
                                               self->Relay(from, to, buffer);
                                             });
                         });
  }

  // Closing cancels pending operations, whose handlers then see errors and stop.
  void Close() {
    error_code ignored;
    client_.close(ignored);
    upstream_.close(ignored);
  }

  Tcp::socket client_;
  Tcp::socket upstream_;
  const int refuse_with_;
  const std::function<uint16_t(const ConnectProxy::Request&)> record_;
  std::string head_;
  std::string answer_;
  std::array<char, 16384> to_upstream_{};
  std::array<char, 16384> to_client_{};
};

}  // namespace

uint16_t ConnectProxy::Impl::Route(const Request& request) {
  std::lock_guard lock(mu);
  requests.push_back(request);
  // The match is exact on the string: a route for "api.test:443" does not catch "API.test:443".
  const auto route = routes.find(request.target);
  return route == routes.end() ? uint16_t{0} : route->second;
}

ConnectProxy::ConnectProxy(int refuse_with) : impl_(std::make_unique<Impl>()) {
  impl_->refuse_with = refuse_with;
  Impl* impl = impl_.get();
  // The handlers hold a raw Impl pointer; the destructor's Stop runs before impl_ is freed.
  const error_code ec = impl->server.Listen([impl](Tcp::socket socket) {
    std::make_shared<Tunnel>(std::move(socket), impl->refuse_with, [impl](const Request& request) {
      return impl->Route(request);
    })->Start();
  });
  // A listen failure fails the test but does not throw, so the test runs on.
  if (ec) ADD_FAILURE() << "CONNECT proxy cannot start: " << ec.message();
}

ConnectProxy::~ConnectProxy() { impl_->server.Stop(); }

void ConnectProxy::Route(const std::string& target, uint16_t port) {
  std::lock_guard lock(impl_->mu);
  impl_->routes[target] = port;
}

std::string ConnectProxy::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->server.port());
}

std::vector<ConnectProxy::Request> ConnectProxy::requests() const {
  std::lock_guard lock(impl_->mu);
  // Returns a copy taken under the lock, so tunnels can keep recording.
  return impl_->requests;
}

}  // namespace nimbo::testing
