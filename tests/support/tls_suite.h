#pragma once

#include <openssl/ssl.h>

#include <string>
#include <vector>

#include "support/test_certificates.h"

namespace nimbo::testing {

// One cipher suite of one TLS version, by OpenSSL's name: what a test server that offers
// nothing else stands for.
struct TlsSuite {
  bool tls13 = false;  // TLS 1.3 alone; otherwise TLS 1.2 alone
  std::string name;    // "ECDHE-ECDSA-CHACHA20-POLY1305", "TLS_AES_128_GCM_SHA256"
};

// Limits an OpenSSL server context to `suite`; false when OpenSSL refuses.
bool OfferOnly(SSL_CTX* ctx, const TlsSuite& suite);

// A server that offers one suite alone, and whether the tool's connections, both of them,
// agree to it.
struct TlsSuiteCase {
  TlsSuite suite;
  TestCertificates::KeyKind key;  // the server certificate's key, which the suite needs
  bool accepted;
};
// The suites of the tool's TLS policy, each accepted, and a few others that it refuses: without
// forward secrecy, in CBC mode, or not offered by default.
const std::vector<TlsSuiteCase>& PolicySuiteCases();

// Certificates for localhost and 127.0.0.1 with a server key of `kind`, made once per process:
// TestCertificates::Trusted() for ECDSA, others with a CA of their own (a client must be given
// its ca_file).
const TestCertificates& CertificatesWithKey(TestCertificates::KeyKind kind);

}  // namespace nimbo::testing
