#include <array>
#include <filesystem>
#include <system_error>

#include "auth/system_roots.h"

namespace nimbo::auth {

std::string SystemRootsBundle() {
  // Where the systems that the tool runs on keep their bundle (Debian, Fedora, openSUSE, ...).
  static constexpr std::array<const char*, 6> kBundles = {
      "/etc/ssl/certs/ca-certificates.crt",
      "/etc/pki/tls/certs/ca-bundle.crt",
      "/etc/ssl/ca-bundle.pem",
      "/etc/pki/tls/cacert.pem",
      "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",
      "/etc/ssl/cert.pem"};
  for (const char* bundle : kBundles) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(bundle, ec)) return bundle;
  }
  return "";
}

Result<std::string> SystemRootsStore() {
  return Error::New(
      "no file of trusted certificate authorities: set SSL_CERT_FILE to one in PEM form");
}

}  // namespace nimbo::auth
