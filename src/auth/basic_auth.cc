/*
 * Builds an HTTP Basic header value, base64-encoding the credentials with OpenSSL directly after
 * the scheme.
 */
#include "auth/basic_auth.h"

#include <openssl/evp.h>

namespace nimbo::auth {

std::string BasicAuthorization(std::string_view credentials) {
  constexpr std::string_view kScheme = "Basic ";
  std::string out(kScheme);
  // Room for the base64 text and the NUL that EVP_EncodeBlock appends; e.g. 5 bytes give
  // 4*((5+2)/3) = 8 characters, plus 1.
  out.resize(kScheme.size() + 4 * ((credentials.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + kScheme.size()),
                                reinterpret_cast<const unsigned char*>(credentials.data()),
                                static_cast<int>(credentials.size()));
  out.resize(kScheme.size() + static_cast<size_t>(n));
  return out;
}

}  // namespace nimbo::auth
