#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nimbo::auth {

// The one trust rule of both TLS connections, the gRPC channel and the token request: they trust
// the certificate authorities of the PEM file named by SSL_CERT_FILE when it is set and not
// empty, and otherwise those of the system's bundle, the first of the usual locations that
// exists. Empty when neither names a file (Windows has no such bundle: set SSL_CERT_FILE there).
std::string TrustedRootsFile(
    const std::function<std::optional<std::string>(const std::string& name)>& getenv);

// Why a connection trusts nothing when TrustedRootsFile found no file.
inline constexpr char kNoTrustedRoots[] =
    "no file of trusted certificate authorities: set SSL_CERT_FILE to one in PEM form";

}  // namespace nimbo::auth
