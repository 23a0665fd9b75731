/*
 * Pins an OpenSSL server context to one TLS version and suite, and lists the policy's suite cases
 * with certificates of the key type each needs.
 */
#include "support/tls_suite.h"

namespace nimbo::testing {

bool OfferOnly(SSL_CTX* ctx, const TlsSuite& suite) {
  // Setting min and max to the same version leaves only that version; TLS 1.3 and TLS 1.2 suites
  // are set through different OpenSSL calls.
  const int version = suite.tls13 ? TLS1_3_VERSION : TLS1_2_VERSION;
  if (SSL_CTX_set_min_proto_version(ctx, version) != 1 ||
      SSL_CTX_set_max_proto_version(ctx, version) != 1) {
    return false;
  }
  // The server prefers nothing else: the client's offer decides whether they agree.
  return suite.tls13 ? SSL_CTX_set_ciphersuites(ctx, suite.name.c_str()) == 1
                     : SSL_CTX_set_cipher_list(ctx, suite.name.c_str()) == 1;
}

const std::vector<TlsSuiteCase>& PolicySuiteCases() {
  using enum TestCertificates::KeyKind;
  // ECDHE-ECDSA suites need an ECDSA key, while ECDHE-RSA and plain RSA suites need an RSA key;
  // TLS 1.3 suites are not tied to a key type.
  static const std::vector<TlsSuiteCase> kCases = {
      {{false, "ECDHE-ECDSA-AES128-GCM-SHA256"}, kEcdsa, true},
      {{false, "ECDHE-ECDSA-AES256-GCM-SHA384"}, kEcdsa, true},
      {{false, "ECDHE-ECDSA-CHACHA20-POLY1305"}, kEcdsa, true},
      {{false, "ECDHE-RSA-AES128-GCM-SHA256"}, kRsa, true},
      {{false, "ECDHE-RSA-AES256-GCM-SHA384"}, kRsa, true},
      {{false, "ECDHE-RSA-CHACHA20-POLY1305"}, kRsa, true},
      {{true, "TLS_AES_128_GCM_SHA256"}, kEcdsa, true},
      {{true, "TLS_AES_256_GCM_SHA384"}, kEcdsa, true},
      {{true, "TLS_CHACHA20_POLY1305_SHA256"}, kEcdsa, true},
      {{false, "ECDHE-ECDSA-AES128-SHA256"}, kEcdsa, false},
      {{false, "ECDHE-RSA-AES256-SHA"}, kRsa, false},
      {{false, "AES128-GCM-SHA256"}, kRsa, false},
      {{true, "TLS_AES_128_CCM_SHA256"}, kEcdsa, false},
  };
  return kCases;
}

const TestCertificates& CertificatesWithKey(TestCertificates::KeyKind kind) {
  if (kind == TestCertificates::KeyKind::kEcdsa) return TestCertificates::Trusted();
  // This CA is not exported to SSL_CERT_FILE, and its certificate has no kProxiedHost name.
  static const TestCertificates kRsa("DNS:localhost,IP:127.0.0.1", kind);
  return kRsa;
}

}  // namespace nimbo::testing
