/*
 * Runs a UDP DNS responder on a loopback port. Receive keeps one receive pending at a time; each
 * datagram is counted and, when an address was given, answered through Answer, and the receive is
 * then armed again. Answer copies the query's header and first question and, for type A, appends
 * one record. The counter is atomic because the server thread bumps it while the test reads it.
 */
#include "support/fake_dns_server.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/udp.hpp>
#include <vector>

#include "support/server_thread.h"

namespace nimbo::testing {

namespace asio = boost::asio;
using Udp = asio::ip::udp;

struct FakeDnsServer::Impl {
  ServerThread server;
  Udp::socket socket{server.context()};
  std::optional<asio::ip::address_v4> address;
  std::atomic<int> queries{0};
  // 512 bytes, the classic limit of a DNS message over UDP.
  std::array<unsigned char, 512> buffer{};
  // Filled by each receive and used as the reply's destination.
  Udp::endpoint sender;

  void Receive();
  // The answer to the query of `size` bytes in `buffer`, or nothing to drop it.
  std::vector<unsigned char> Answer(size_t size) const;
};

std::vector<unsigned char> FakeDnsServer::Impl::Answer(size_t size) const {
  // Header (12 bytes), then one question: a name of labels ending in a zero byte, its type
  // and its class.
  if (size < 12 + 5) return {};
  size_t end = 12;
  while (end < size && buffer[end] != 0) end += 1 + buffer[end];
  end += 1 + 4;
  if (end > size) return {};
  const bool a_query = buffer[end - 4] == 0 && buffer[end - 3] == 1;
  std::vector<unsigned char> out(buffer.begin(), buffer.begin() + static_cast<long>(end));
  // Sets the response and authoritative bits and copies the recursion-desired bit from the query.
  out[2] = static_cast<unsigned char>(0x84 | (buffer[2] & 0x01));  // response, authoritative
  out[3] = 0x00;                                                   // no error
  out[6] = 0;                                                      // answers
  // Only A queries get an answer record; others get an empty answer section.
  out[7] = a_query ? 1 : 0;
  for (size_t i = 8; i < 12; ++i) out[i] = 0;  // no authority or additional records
  if (a_query) {
    // The question's name (a pointer to offset 12), type A, class IN, TTL 60, 4 bytes.
    const std::array<unsigned char, 12> record = {0xC0, 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
    out.insert(out.end(), record.begin(), record.end());
    const auto bytes = address->to_bytes();
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

void FakeDnsServer::Impl::Receive() {
  socket.async_receive_from(asio::buffer(buffer), sender,
                            [this](boost::system::error_code ec, size_t size) {
                              if (ec) return;
                              ++queries;
                              if (address) {
                                const std::vector<unsigned char> answer = Answer(size);
                                boost::system::error_code ignored;
                                if (!answer.empty()) {
                                  // The send is synchronous and its errors are ignored.
                                  socket.send_to(asio::buffer(answer), sender, 0, ignored);
                                }
                              }
                              // Re-armed after every datagram, answered or not; a receive error
                              // returns without re-arming, which ends the loop.
                              Receive();
                            });
}

FakeDnsServer::FakeDnsServer(std::optional<std::string> address) : impl_(new Impl) {
  // make_address_v4 throws on a string that is not an IPv4 address.
  if (address) impl_->address = asio::ip::make_address_v4(*address);
  boost::system::error_code ec;
  impl_->socket.open(Udp::v4(), ec);
  if (!ec) impl_->socket.bind({asio::ip::address_v4::loopback(), 0}, ec);
  if (ec) {
    ADD_FAILURE() << "fake DNS server cannot start: " << ec.message();
    return;
  }
  // The first receive is queued before server.Run().
  impl_->Receive();
  impl_->server.Run();
}

FakeDnsServer::~FakeDnsServer() { impl_->server.Stop(); }

std::string FakeDnsServer::server() const {
  boost::system::error_code ec;
  return "127.0.0.1:" + std::to_string(impl_->socket.local_endpoint(ec).port());
}

int FakeDnsServer::queries() const { return impl_->queries.load(); }

}  // namespace nimbo::testing
