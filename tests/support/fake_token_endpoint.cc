/*
 * Serves the fake token endpoint. ServerThread accepts each connection and hands it to a new
 * Session, which does the TLS handshake, reads one request, gets the answer through Impl::Answer,
 * writes it and shuts the socket down. Impl holds the shared state under one mutex. Each
 * constructor sets up the TLS context first, then calls Start, which loads the certificate into
 * that same context.
 */
#include "support/fake_token_endpoint.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <mutex>
#include <nlohmann/json.hpp>

#include "support/server_thread.h"

namespace nimbo::testing {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
namespace http = boost::beast::http;
using Tcp = asio::ip::tcp;

struct FakeTokenEndpoint::Impl {
  ServerThread server;
  ssl::context tls{ssl::context::tls_server};

  // Sessions left unanswered; declared after the server so that they close before its loop goes.
  std::vector<std::shared_ptr<void>> silent;

  mutable std::mutex mu;
  Handler handler = [](const Request&) { return Token("access-1", 3600); };
  std::vector<Request> requests;

  // Recording and answering happen under one lock. The handler therefore runs with mu held and
  // must not call SetHandler or requests(), since std::mutex is not recursive.
  Response Answer(Request request) {
    std::lock_guard lock(mu);
    requests.push_back(request);
    return handler(request);
  }
};

namespace {

// One connection: TLS handshake, one request, one response, close.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Tcp::socket socket, ssl::context& tls,
          std::function<FakeTokenEndpoint::Response(FakeTokenEndpoint::Request)> answer,
          std::vector<std::shared_ptr<void>>* silent)
      : stream_(std::move(socket), tls), answer_(std::move(answer)), silent_(silent) {
    // Lets requests of up to 256 MiB through, far above Beast's default body limit.
    parser_.body_limit(256 * 1024 * 1024);
  }

  void Start() {
    // Each pending callback holds a shared_ptr to the session. If the handshake or the read fails,
    // no step is queued, the last reference goes and the socket closes with no response.
    stream_.async_handshake(ssl::stream_base::server,
                            [self = shared_from_this()](boost::system::error_code ec) {
                              if (!ec) self->Read();
                            });
  }

 private:
  void Read() {
    http::async_read(stream_, buffer_, parser_,
                     [self = shared_from_this()](boost::system::error_code ec, size_t) {
                       if (!ec) self->Respond();
                     });
  }

  void Respond() {
    const auto& req = parser_.get();
    FakeTokenEndpoint::Request recorded;
    recorded.method = std::string(req.method_string());
    recorded.target = std::string(req.target());
    for (const auto& field : req) {
      std::string name(field.name_string());
      // Names are lower-cased so tests look them up in one spelling. A repeated header keeps only
      // its last value.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      recorded.headers[name] = std::string(field.value());
    }
    recorded.body = req.body();
    FakeTokenEndpoint::Response answer = answer_(std::move(recorded));
    // Status 0 parks the session in Impl::silent, which keeps its stream open with nothing
    // written.
    if (answer.status == 0) {
      silent_->push_back(shared_from_this());
      return;
    }

    response_.result(static_cast<unsigned>(answer.status));
    // HTTP/1.1. prepare_payload sets Content-Length from the body.
    response_.version(11);
    response_.set(http::field::content_type, answer.content_type);
    response_.set(http::field::connection, "close");
    response_.body() = std::move(answer.body);
    response_.prepare_payload();
    http::async_write(stream_, response_,
                      [self = shared_from_this()](boost::system::error_code, size_t) {
                        // Whether the write succeeded or not, the TCP socket is shut down both
                        // ways with no TLS close_notify, and errors are dropped.
                        boost::system::error_code ignored;
                        self->stream_.next_layer().shutdown(Tcp::socket::shutdown_both, ignored);
                      });
  }

  ssl::stream<Tcp::socket> stream_;
  std::function<FakeTokenEndpoint::Response(FakeTokenEndpoint::Request)> answer_;
  std::vector<std::shared_ptr<void>>* silent_;  // touched on the endpoint's thread only
  boost::beast::flat_buffer buffer_;
  http::request_parser<http::string_body> parser_;
  http::response<http::string_body> response_;
};

}  // namespace

FakeTokenEndpoint::FakeTokenEndpoint(const TestCertificates& certs, Tls tls) : impl_(new Impl) {
  if (tls == Tls::kOnly11) {
    // An old server: TLS 1.1 at most, with the weak ciphers that allows.
    SSL_CTX* ctx = impl_->tls.native_handle();
    // The || stops at the first call that fails and skips the rest. The test is marked failed, yet
    // the endpoint still starts.
    if (SSL_CTX_set_min_proto_version(ctx, TLS1_1_VERSION) != 1 ||
        SSL_CTX_set_max_proto_version(ctx, TLS1_1_VERSION) != 1 ||
        SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0") != 1) {
      ADD_FAILURE() << "fake token endpoint cannot limit itself to TLS 1.1";
    }
  }
  Start(certs);
}

FakeTokenEndpoint::FakeTokenEndpoint(const TestCertificates& certs, const TlsSuite& only)
    : impl_(new Impl) {
  if (!OfferOnly(impl_->tls.native_handle(), only)) {
    ADD_FAILURE() << "fake token endpoint cannot offer " << only.name << " alone";
  }
  Start(certs);
}

void FakeTokenEndpoint::Start(const TestCertificates& certs) {
  boost::system::error_code ec;
  // The key is loaded only after the chain loads, and listening starts only with both. The first
  // error is reported once, below.
  impl_->tls.use_certificate_chain(asio::buffer(certs.server_cert_pem()), ec);
  if (!ec) impl_->tls.use_private_key(asio::buffer(certs.server_key_pem()), ssl::context::pem, ec);
  if (!ec) {
    // A raw Impl pointer is enough: the destructor stops the server while impl_ still exists.
    Impl* impl = impl_.get();
    ec = impl->server.Listen([impl](Tcp::socket socket) {
      std::make_shared<Session>(
          std::move(socket), impl->tls, [impl](Request r) { return impl->Answer(std::move(r)); },
          &impl->silent)
          ->Start();
    });
  }
  if (ec) ADD_FAILURE() << "fake token endpoint cannot start: " << ec.message();
}

FakeTokenEndpoint::~FakeTokenEndpoint() { impl_->server.Stop(); }

std::string FakeTokenEndpoint::token_url() const {
  return "https://127.0.0.1:" + std::to_string(port()) + "/auth/v1/token";
}

uint16_t FakeTokenEndpoint::port() const { return impl_->server.port(); }

void FakeTokenEndpoint::SetHandler(Handler handler) {
  std::lock_guard lock(impl_->mu);
  impl_->handler = std::move(handler);
}

std::vector<FakeTokenEndpoint::Request> FakeTokenEndpoint::requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->requests;
}

FakeTokenEndpoint::Response FakeTokenEndpoint::Token(const std::string& access_token,
                                                     int expires_in,
                                                     const std::string& refresh_token) {
  nlohmann::json body = {
      {"access_token", access_token}, {"token_type", "Bearer"}, {"expires_in", expires_in}};
  // An empty refresh_token leaves the field out. Token("a", 60) dumps as
  // {"access_token":"a","expires_in":60,"token_type":"Bearer"}, with keys sorted by
  // nlohmann::json's map.
  if (!refresh_token.empty()) body["refresh_token"] = refresh_token;
  return Json(200, body.dump());
}

FakeTokenEndpoint::Response FakeTokenEndpoint::Json(int status, std::string body) {
  return Response{status, "application/json", std::move(body)};
}

}  // namespace nimbo::testing
