#pragma once

#include <openssl/ssl.h>

namespace nimbo::auth {

// The one TLS policy of both connections, the token request and the gRPC channel: TLS 1.2 or
// later, forward secrecy and authenticated encryption only.
// TLS 1.2: ECDHE key exchange (ECDSA or RSA certificates) with AES-GCM or ChaCha20-Poly1305.
inline constexpr char kTls12CipherSuites[] =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
// TLS 1.3: all three suites of the standard's recommended set, in OpenSSL's default order, which
// is what the gRPC channel offers (it has no setting for them).
inline constexpr char kTls13CipherSuites[] =
    "TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256:TLS_AES_128_GCM_SHA256";

// Sets the policy on an OpenSSL client context; false when OpenSSL refuses a part of it.
bool ApplyTlsPolicy(SSL_CTX* ctx);

}  // namespace nimbo::auth
