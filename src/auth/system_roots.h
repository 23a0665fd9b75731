#pragma once

#include <string>

#include "base/result.h"

namespace nimbo::auth {

// Where the system keeps the certificate authorities it trusts (system_roots_posix.cc,
// system_roots_win.cc).

// The system's bundle file, the first of the usual locations that exists; empty where there is
// none, and always on Windows, whose certificate authorities live in a store: there a path like
// /etc/ssl/cert.pem names a folder on the current drive that any user may create.
std::string SystemRootsBundle();

// The certificate authorities of the system's certificate store in PEM form, or why there are
// none (on POSIX systems, which keep them in a bundle file only, always).
Result<std::string> SystemRootsStore();

}  // namespace nimbo::auth
