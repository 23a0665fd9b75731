/*
 * Decides which certificate file to trust and loads its PEM text; an empty file name means the
 * system's certificate store.
 */
#include "auth/trusted_roots.h"

#include "auth/system_roots.h"
#include "base/file_read.h"

namespace nimbo::auth {

std::string TrustedRootsFile(
    const std::function<std::optional<std::string>(const std::string& name)>& getenv) {
  // An unset and an empty SSL_CERT_FILE both fall through to the system bundle.
  const std::string named = getenv("SSL_CERT_FILE").value_or("");
  if (!named.empty()) return named;
  return SystemRootsBundle();
}

Result<std::string> LoadTrustedRoots(const std::string& roots_file) {
  if (roots_file.empty()) return SystemRootsStore();
  return ReadWholeFile(roots_file);
}

}  // namespace nimbo::auth
