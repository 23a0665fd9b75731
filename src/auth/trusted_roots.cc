#include "auth/trusted_roots.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace nimbo::auth {

std::string TrustedRootsFile(
    const std::function<std::optional<std::string>(const std::string& name)>& getenv) {
  const std::string named = getenv("SSL_CERT_FILE").value_or("");
  if (!named.empty()) return named;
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

}  // namespace nimbo::auth
