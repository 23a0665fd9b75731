#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "auth/proxy_settings.h"
#include "base/error.h"
#include "base/result.h"

namespace nimbo::auth {

struct HttpsOptions {
  // PEM file of the certificate authorities to trust (TrustedRootsFile); empty: the system's
  // certificate store (LoadTrustedRoots).
  std::string roots_file;
  // Bound on the whole exchange (resolve, connect, TLS, request, response); at or below zero
  // nothing is sent.
  std::chrono::milliseconds timeout = std::chrono::seconds(60);
  // Whether the connection goes through a proxy (with an HTTP CONNECT tunnel), and which.
  ProxySettings proxies;
  // The User-Agent header; empty: none.
  std::string user_agent;
  // The DNS servers to ask ("127.0.0.1:5353"), instead of the system's; for tests.
  std::string dns_servers;
};

struct HttpsResponse {
  int status = 0;
  std::string reason;  // as the server wrote it, e.g. "Bad Request"
  std::string body;

  // The status line's code and reason, e.g. "400 Bad Request".
  std::string StatusText() const;
};

// POSTs `body` as application/x-www-form-urlencoded to an https URL, with the extra
// `headers`, over one fresh TLS connection that follows ApplyTlsPolicy. The server must present a
// certificate for the URL's host (name or IP address) that chains to the trusted roots. Any
// HTTP status is a response; only failing to get one is an error, worded
// `Post "<url>": <reason>`.
Result<HttpsResponse> HttpsPostForm(const std::string& url,
                                    const std::vector<std::pair<std::string, std::string>>& headers,
                                    const std::string& body, const HttpsOptions& options);

}  // namespace nimbo::auth
