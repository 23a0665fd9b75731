#pragma once

#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace nimbo::testing {

// A name of the trusted server certificate that resolves nowhere: a connection to it works only
// through a proxy (ConnectProxy).
inline constexpr char kProxiedHost[] = "api.proxied.test";

// A certificate authority and a server certificate signed by it, made at test time with
// OpenSSL's library (the CA also as a file in a temporary directory), so no key is ever
// committed.
class TestCertificates {
 public:
  // The kind of the server's key, which decides the TLS 1.2 suites it can serve.
  enum class KeyKind { kEcdsa, kRsa };

  // `san` lists the server certificate's subject alternative names in openssl's syntax; empty:
  // none, the name "localhost" only in the subject's common name.
  explicit TestCertificates(std::string_view san = "DNS:localhost,IP:127.0.0.1",
                            KeyKind server_key = KeyKind::kEcdsa);

  // The CA that the tool trusts in this process, with a server certificate for localhost,
  // 127.0.0.1 and kProxiedHost: the first call points SSL_CERT_FILE at it
  // (auth::TrustedRootsFile), so call it before the first TLS connection is made.
  static const TestCertificates& Trusted();

  bool ok() const { return ok_; }
  const std::string& ca_file() const { return ca_file_; }
  const std::string& ca_pem() const { return ca_pem_; }
  const std::string& server_cert_pem() const { return server_cert_pem_; }
  const std::string& server_key_pem() const { return server_key_pem_; }

 private:
  TempDir dir_;
  bool ok_ = false;
  std::string ca_file_;
  std::string ca_pem_;
  std::string server_cert_pem_;
  std::string server_key_pem_;
};

}  // namespace nimbo::testing
