#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace nimbo::auth {

// The one trust rule of both TLS connections, the gRPC channel and the token request: they trust
// the certificate authorities of the PEM file named by SSL_CERT_FILE when it is set and not
// empty, and otherwise the system's own: on POSIX systems those of its bundle, the first of the
// usual locations that exists; on Windows those of its ROOT and CA certificate stores.

// The file to read: SSL_CERT_FILE's, else the system's bundle; empty where the system keeps its
// certificate authorities in a store, or no bundle was found.
std::string TrustedRootsFile(
    const std::function<std::optional<std::string>(const std::string& name)>& getenv);

// The PEM text of the certificate authorities to trust: the content of `roots_file`
// (TrustedRootsFile's answer), or the system's certificate store when it is empty.
Result<std::string> LoadTrustedRoots(const std::string& roots_file);

}  // namespace nimbo::auth
