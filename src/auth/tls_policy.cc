/*
 * Sets the minimum version, then the TLS 1.2 list, then the TLS 1.3 list. The && stops at the
 * first step that OpenSSL rejects.
 */
#include "auth/tls_policy.h"

namespace nimbo::auth {

bool ApplyTlsPolicy(SSL_CTX* ctx) {
  return SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1 &&
         SSL_CTX_set_cipher_list(ctx, kTls12CipherSuites) == 1 &&
         SSL_CTX_set_ciphersuites(ctx, kTls13CipherSuites) == 1;
}

}  // namespace nimbo::auth
