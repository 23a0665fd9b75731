#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/test_certificates.h"
#include "support/tls_suite.h"

namespace nimbo::testing {

// A TLS front on 127.0.0.1, as a load balancer terminates TLS for a gRPC service: it offers
// one cipher suite of one TLS version with the server certificate of `certs`, agrees on HTTP/2
// (ALPN "h2"), and passes the plain bytes to and from 127.0.0.1:<backend_port>.
class TlsFront {
 public:
  TlsFront(const TestCertificates& certs, const TlsSuite& suite, uint16_t backend_port);
  ~TlsFront();
  TlsFront(const TlsFront&) = delete;
  TlsFront& operator=(const TlsFront&) = delete;

  // "localhost:<port>", the certificate's name.
  std::string target() const;
  // The handshakes that succeeded.
  int handshakes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nimbo::testing
