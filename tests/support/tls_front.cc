/*
 * Terminates TLS on a loopback port and relays the plain bytes to a backend port. The constructor
 * limits a server context to one suite, adds ALPN and the server certificate, and has a
 * ServerThread start a Session for each accepted connection. A Session completes the handshake,
 * counts it, connects to the backend and copies bytes both ways until either side fails.
 */
#include "support/tls_front.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <cstring>

#include "support/server_thread.h"

namespace nimbo::testing {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
using Tcp = asio::ip::tcp;
using boost::system::error_code;

struct TlsFront::Impl {
  ServerThread server;
  ssl::context tls{ssl::context::tls_server};
  uint16_t backend_port = 0;
  // Atomic because sessions increment it on the server thread while tests read it on their own
  // thread.
  std::atomic<int> handshakes{0};
};

namespace {

// Picks "h2" when the client offers it, as gRPC requires of a server.
int SelectHttp2(SSL*, const unsigned char** out, unsigned char* out_size, const unsigned char* in,
                unsigned int in_size, void*) {
  static constexpr unsigned char kH2[] = {'h', '2'};
  // The client's ALPN list is a run of length-prefixed entries. For "\x02h2\x08http/1.1", i is 0,
  // in[0] is 2 and the next two bytes match; otherwise i skips 1 + length to the next entry.
  for (unsigned int i = 0; i < in_size; i += 1 + in[i]) {
    if (in[i] == sizeof kH2 && i + 1 + sizeof kH2 <= in_size &&
        std::memcmp(in + i + 1, kH2, sizeof kH2) == 0) {
      *out = in + i + 1;
      *out_size = sizeof kH2;
      return SSL_TLSEXT_ERR_OK;
    }
  }
  // A client that offers ALPN without h2 gets a fatal alert, and its handshake fails.
  return SSL_TLSEXT_ERR_ALERT_FATAL;
}

// One client connection: TLS on one side, the backend in plain on the other.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Tcp::socket socket, ssl::context& tls, uint16_t backend_port,
          std::atomic<int>* handshakes)
      : client_(std::move(socket), tls),
        backend_(client_.get_executor()),
        backend_port_(backend_port),
        handshakes_(handshakes) {}

  void Start() {
    auto self = shared_from_this();
    // Each handler holds `self`, so the session lives until its last pending operation completes;
    // a failed handshake drops the session without counting it.
    client_.async_handshake(ssl::stream_base::server, [self](error_code ec) {
      if (ec) return;
      ++*self->handshakes_;
      self->backend_.async_connect({asio::ip::address_v4::loopback(), self->backend_port_},
                                   [self](error_code e) {
                                     if (e) return self->Close();
                                     // There is one pump per direction, each with its own buffer,
                                     // so no buffer is read into while it is being written out.
                                     self->Pump(self->client_, self->backend_, self->up_);
                                     self->Pump(self->backend_, self->client_, self->down_);
                                   });
    });
  }

 private:
  template <typename From, typename To>
  void Pump(From& from, To& to, std::array<char, 16384>& buffer) {
    auto self = shared_from_this();
    from.async_read_some(asio::buffer(buffer),
                         [self, &from, &to, &buffer](error_code ec, size_t n) {
                           if (ec) return self->Close();
                           asio::async_write(to, asio::buffer(buffer, n),
                                             [self, &from, &to, &buffer](error_code e, size_t) {
                                               if (e) return self->Close();
                                               self->Pump(from, to, buffer);
                                             });
                         });
  }

  // Closing both sockets makes the other direction's pending operation fail, which ends that pump
  // too. TCP is closed without a TLS shutdown, and a second call only sets the ignored error.
  void Close() {
    error_code ignored;
    client_.next_layer().close(ignored);
    backend_.close(ignored);
  }

  ssl::stream<Tcp::socket> client_;
  Tcp::socket backend_;
  uint16_t backend_port_;
  std::atomic<int>* handshakes_;
  std::array<char, 16384> up_{};
  std::array<char, 16384> down_{};
};

}  // namespace

TlsFront::TlsFront(const TestCertificates& certs, const TlsSuite& suite, uint16_t backend_port)
    : impl_(new Impl) {
  impl_->backend_port = backend_port;
  // On this failure nothing listens, so target() names port 0.
  if (!OfferOnly(impl_->tls.native_handle(), suite)) {
    ADD_FAILURE() << "TLS front cannot offer " << suite.name << " alone";
    return;
  }
  SSL_CTX_set_alpn_select_cb(impl_->tls.native_handle(), SelectHttp2, nullptr);
  error_code ec;
  impl_->tls.use_certificate_chain(asio::buffer(certs.server_cert_pem()), ec);
  if (!ec) impl_->tls.use_private_key(asio::buffer(certs.server_key_pem()), ssl::context::pem, ec);
  if (!ec) {
    Impl* impl = impl_.get();
    ec = impl->server.Listen([impl](Tcp::socket socket) {
      std::make_shared<Session>(std::move(socket), impl->tls, impl->backend_port, &impl->handshakes)
          ->Start();
    });
  }
  if (ec) ADD_FAILURE() << "TLS front cannot start: " << ec.message();
}

// The thread is stopped before Impl's members are destroyed, so no handler touches the context or
// the counter during destruction.
TlsFront::~TlsFront() { impl_->server.Stop(); }

std::string TlsFront::target() const { return "localhost:" + std::to_string(impl_->server.port()); }

int TlsFront::handshakes() const { return impl_->handshakes.load(); }

}  // namespace nimbo::testing
