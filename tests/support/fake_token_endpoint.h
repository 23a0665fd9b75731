#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/test_certificates.h"
#include "support/tls_suite.h"

namespace nimbo::testing {

// A local HTTPS server standing in for the OAuth2 token endpoint: it serves on 127.0.0.1 on a
// port of its own with the server certificate of `certs`, records every request and answers
// each with what its handler returns. One request per connection.
class FakeTokenEndpoint {
 public:
  struct Request {
    std::string method;
    std::string target;                          // path and query
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;                            // raw bytes
  };
  struct Response {
    int status = 200;  // 0: never answer, holding the connection open until the endpoint ends
    std::string content_type = "application/json";
    std::string body;
  };
  using Handler = std::function<Response(const Request&)>;

  // The TLS versions the endpoint offers: the current ones, or 1.1 alone.
  enum class Tls { kCurrent, kOnly11 };

  explicit FakeTokenEndpoint(const TestCertificates& certs = TestCertificates::Trusted(),
                             Tls tls = Tls::kCurrent);
  // An endpoint that offers one cipher suite of one TLS version alone.
  FakeTokenEndpoint(const TestCertificates& certs, const TlsSuite& only);
  ~FakeTokenEndpoint();
  FakeTokenEndpoint(const FakeTokenEndpoint&) = delete;
  FakeTokenEndpoint& operator=(const FakeTokenEndpoint&) = delete;

  // https://127.0.0.1:<port>/auth/v1/token
  std::string token_url() const;
  uint16_t port() const;

  // Replaces the handler; the first one answers every request with Token("access-1", 3600).
  void SetHandler(Handler handler);
  std::vector<Request> requests() const;

  // A successful token response.
  static Response Token(const std::string& access_token, int expires_in,
                        const std::string& refresh_token = "");
  // A JSON body with the status, such as 400 and {"error":"invalid_grant"}.
  static Response Json(int status, std::string body);
  // No answer at all: the request is read and the connection left open.
  static Response Silence() { return Response{0, "", ""}; }

 private:
  struct Impl;
  void Start(const TestCertificates& certs);
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbo::testing
