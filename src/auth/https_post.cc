/*
 * Sends one form POST over a fresh TLS connection and returns whatever HTTP response comes back.
 * HttpsPostForm parses the URL and picks a proxy. Exchange then resolves and connects, tunnels
 * through the proxy with CONNECT when there is one, runs the TLS handshake, writes the request and
 * reads the response. Each step starts one asio operation whose handler sets the shared `done` and
 * `ec` locals. Await runs the io_context for that operation against one deadline computed at the
 * start, and every error goes through `fail`, which prefixes the URL.
 */
#include "auth/https_post.h"

#include <fmt/format.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <exception>
#include <functional>
#include <optional>

#include "auth/basic_auth.h"
#include "auth/host_resolver.h"
#include "auth/tls_policy.h"
#include "auth/trusted_roots.h"
#include "base/result.h"
#include "base/system_error_text.h"
#include "base/time_arithmetic.h"

namespace nimbo::auth {
namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;
namespace http = boost::beast::http;
using Tcp = asio::ip::tcp;
using boost::system::error_code;

// The parts of an https URL that the connection and the request need, as ParseHttpsUrl splits
// them.
struct HttpsUrl {
  std::string host;         // without brackets
  std::string port;         // "443" when the URL names none
  std::string host_header;  // the URL's authority, as the Host header carries it
  std::string target;       // path and query
};

std::optional<HttpsUrl> ParseHttpsUrl(std::string_view url, std::string* why) {
  constexpr std::string_view kScheme = "https://";
  if (!url.starts_with(kScheme)) {
    const size_t colon = url.find(':');
    *why = fmt::format("unsupported protocol scheme \"{}\"",
                       colon == std::string_view::npos ? "" : url.substr(0, colon));
    return std::nullopt;
  }
  std::string_view rest = url.substr(kScheme.size());
  // The fragment is dropped and never sent.
  rest = rest.substr(0, rest.find('#'));
  const size_t path_start = rest.find_first_of("/?");
  HttpsUrl out;
  out.host_header = std::string(rest.substr(0, path_start));
  if (path_start != std::string_view::npos) {
    out.target = std::string(rest.substr(path_start));
    if (out.target.front() == '?') out.target.insert(0, "/");
  } else {
    out.target = "/";
  }
  std::string_view authority = out.host_header;
  std::string_view port;
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      *why = "missing ']' in host";
      return std::nullopt;
    }
    out.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (after.starts_with(':')) port = after.substr(1);
  } else {
    // The last colon separates the port. With no colon the whole authority is the host, and a bare
    // trailing colon leaves the port empty, so it becomes 443.
    const size_t colon = authority.rfind(':');
    out.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (out.host.empty()) {
    *why = "no Host in request URL";
    return std::nullopt;
  }
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      *why = fmt::format("invalid port \":{}\" after host", port);
      return std::nullopt;
    }
  }
  // The length is checked first so that stoul never sees a number too large for it; "65536" passes
  // the length check and fails the range check.
  if (port.size() > 5 || (!port.empty() && std::stoul(std::string(port)) > 65535)) {
    *why = fmt::format("invalid port \":{}\" after host", port);
    return std::nullopt;
  }
  out.port = port.empty() ? "443" : std::string(port);
  return out;
}

// Asks OpenSSL to check the peer's certificate against the host: its IP address SAN when the
// host is an address, otherwise its DNS name SAN, which then also goes out as SNI. A name in the
// subject's common name alone does not count.
bool CheckPeerFor(SSL* ssl, const std::string& host) {
  // The verification parameters belong to this SSL, so they apply only to this connection's
  // handshake.
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  error_code not_an_address;
  asio::ip::make_address(host, not_an_address);
  // An address is matched against IP SANs and sent without SNI, which may not carry an IP literal.
  if (!not_an_address) return X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
  X509_VERIFY_PARAM_set_hostflags(
      param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
  // SSL_set_tlsext_host_name, spelled out: the macro casts away const C-style.
  return X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1 &&
         SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                  const_cast<char*>(host.c_str())) == 1;
}

// Runs the operation started last until it completes or the deadline passes. On time-out it
// cancels the operation, waits for its handler and returns false.
bool Await(asio::io_context& ioc, std::chrono::steady_clock::time_point deadline, const bool& done,
           const std::function<void()>& cancel) {
  // restart clears the stopped state a previous run left behind; without it run_until would return
  // at once.
  ioc.restart();
  ioc.run_until(deadline);
  if (done) return true;
  // Closing the socket aborts the operation, and run then lets its handler execute while the
  // locals it writes through still exist.
  cancel();
  ioc.restart();
  ioc.run();
  return false;
}

// Asks the proxy at the other end of `socket` for a tunnel to the URL's host and port. False
// with the reason in `*why`, or with `*why` empty when the deadline passed first.
bool Tunnel(asio::io_context& ioc, Tcp::socket& socket, const HttpsUrl& url, const Proxy& proxy,
            std::chrono::steady_clock::time_point deadline, std::string* why) {
  // An IPv6 host is bracketed again: "2001:db8::7" with port 443 gives "[2001:db8::7]:443", used
  // as both the target and the Host.
  const std::string authority =
      (url.host.find(':') == std::string::npos ? url.host : "[" + url.host + "]") + ":" + url.port;
  http::request<http::empty_body> connect{http::verb::connect, authority, 11};
  connect.set(http::field::host, authority);
  if (!proxy.credentials.empty()) {
    connect.set(http::field::proxy_authorization, BasicAuthorization(proxy.credentials));
  }
  // Closing the socket is how Await cancels a pending write or read.
  const auto close = [&] {
    error_code ignored;
    socket.close(ignored);
  };
  error_code ec;
  bool done = false;
  http::async_write(socket, connect, [&](error_code e, size_t) {
    ec = e;
    done = true;
  });
  if (!Await(ioc, deadline, done, close)) return false;
  if (ec) {
    *why = fmt::format("sending CONNECT to {}: {}", proxy.Address(), ec.message());
    return false;
  }
  boost::beast::flat_buffer buffer;
  http::response_parser<http::empty_body> parser;
  parser.skip(true);  // an answer to CONNECT has no body: what follows it is the tunnel
  done = false;
  http::async_read_header(socket, buffer, parser, [&](error_code e, size_t) {
    ec = e;
    done = true;
  });
  if (!Await(ioc, deadline, done, close)) return false;
  if (ec) {
    *why = fmt::format("reading the answer of {} to CONNECT: {}", proxy.Address(), ec.message());
    return false;
  }
  const http::response<http::empty_body>& answer = parser.get();
  // Any 2xx status accepts the tunnel; e.g. a 407 reports the proxy's status and reason.
  if (answer.result_int() / 100 != 2) {
    *why = fmt::format("{} refused the tunnel to {}: {} {}", proxy.Address(), authority,
                       answer.result_int(), std::string(answer.reason()));
    return false;
  }
  // Bytes already buffered past the header would never reach the TLS stream, which reads from the
  // socket and not from `buffer`.
  if (buffer.size() != 0) {
    *why = fmt::format("{} sent data into the tunnel before the TLS handshake", proxy.Address());
    return false;
  }
  return true;
}

Result<HttpsResponse> Exchange(const HttpsUrl& url,
                               const std::vector<std::pair<std::string, std::string>>& headers,
                               const std::string& body, const HttpsOptions& options,
                               const std::optional<Proxy>& proxy,
                               const std::function<Error(std::string)>& fail) {
  // One deadline covers every step. The addition saturates so that a huge timeout cannot overflow
  // the time point.
  const auto deadline = SaturatingAdd(std::chrono::steady_clock::now(), options.timeout);
  const std::string timed_out = fmt::format("no response within {}ms", options.timeout.count());
  // Checked before any socket or file is touched, so a zero or negative timeout sends nothing.
  if (options.timeout <= std::chrono::milliseconds::zero()) return fail(timed_out);
  asio::io_context ioc;
  ssl::context tls(ssl::context::tls_client);
  // The refresh token travels over this connection: the same versions and ciphers as the gRPC
  // channel's.
  if (!ApplyTlsPolicy(tls.native_handle())) {
    return fail("cannot set up TLS: OpenSSL refuses the TLS policy");
  }
  error_code ec;
  // The roots are loaded before any lookup, so a missing file fails without touching the network.
  Result<std::string> pem = LoadTrustedRoots(options.roots_file);
  if (!pem.ok()) return fail("cannot load the trusted certificates: " + pem.error().text());
  tls.add_certificate_authority(asio::buffer(*pem), ec);
  if (ec) return fail("cannot load the trusted certificates: " + ec.message());
  // With verify_peer, a chain that does not reach the roots, or a host mismatch set up by
  // CheckPeerFor, fails the handshake.
  tls.set_verify_mode(ssl::verify_peer);
  ssl::stream<Tcp::socket> stream(ioc, tls);
  // Set on the stream's own SSL before the handshake, which is when OpenSSL applies it.
  if (!CheckPeerFor(stream.native_handle(), url.host)) {
    return fail("cannot set up TLS for host " + url.host);
  }
  Tcp::socket& socket = stream.next_layer();
  bool done = false;
  const auto close = [&] {
    error_code ignored;
    socket.close(ignored);
  };

  // Through a proxy, the TCP connection goes to the proxy, and a failure to reach it says so.
  const std::string& dial_host = proxy ? proxy->host : url.host;
  const std::string& dial_port = proxy ? proxy->port : url.port;
  const std::string via = proxy ? "proxyconnect tcp: " : "";
  const Result<std::vector<asio::ip::address>> addresses =
      ResolveHost(dial_host, deadline, options.dns_servers);
  if (!addresses.ok()) {
    // A lookup cut short by the deadline is reported as the overall time-out rather than with the
    // resolver's text.
    if (std::chrono::steady_clock::now() >= deadline) return fail(timed_out);
    return fail(fmt::format("{}dial tcp: lookup {}: {}", via, dial_host,
                            LowerFirst(addresses.error().text())));
  }
  std::vector<Tcp::endpoint> endpoints;
  // std::stoul throws on a non-number, which HttpsPostForm catches and reports.
  const auto port = static_cast<unsigned short>(std::stoul(dial_port));
  for (const asio::ip::address& address : *addresses) endpoints.emplace_back(address, port);

  // Tries the addresses in order until one connects; if none does, `ec` holds the last failure.
  asio::async_connect(socket, endpoints, [&](error_code e, const Tcp::endpoint&) {
    ec = e;
    done = true;
  });
  if (!Await(ioc, deadline, done, close)) return fail(timed_out);
  if (ec) {
    return fail(fmt::format("{}dial tcp {}:{}: connect: {}", via, dial_host, dial_port,
                            LowerFirst(ec.message())));
  }
  if (proxy) {
    std::string why;
    if (!Tunnel(ioc, socket, url, *proxy, deadline, &why)) {
      close();
      // An empty reason means Tunnel ran out of time.
      return fail(why.empty() ? timed_out : via + why);
    }
  }

  done = false;
  stream.async_handshake(ssl::stream_base::client, [&](error_code e) {
    ec = e;
    done = true;
  });
  if (!Await(ioc, deadline, done, close)) return fail(timed_out);
  if (ec) {
    // A verification failure explains the handshake error better, e.g. "hostname mismatch" or
    // "unable to get local issuer certificate".
    const long verify = SSL_get_verify_result(stream.native_handle());
    if (verify != X509_V_OK) {
      return fail(fmt::format("tls: failed to verify certificate: {}",
                              X509_verify_cert_error_string(verify)));
    }
    return fail("tls: handshake failed: " + ec.message());
  }

  http::request<http::string_body> request{http::verb::post, url.target, 11};
  request.set(http::field::host, url.host_header);
  request.set(http::field::content_type, "application/x-www-form-urlencoded");
  if (!options.user_agent.empty()) request.set(http::field::user_agent, options.user_agent);
  // set replaces a field that is already there, so a caller's header overrides a Host,
  // Content-Type or User-Agent of the same name.
  for (const auto& [name, value] : headers) request.set(name, value);
  request.body() = body;
  // Sets Content-Length from the body.
  request.prepare_payload();
  done = false;
  http::async_write(stream, request, [&](error_code e, size_t) {
    ec = e;
    done = true;
  });
  if (!Await(ioc, deadline, done, close)) return fail(timed_out);
  if (ec) return fail("sending the request: " + ec.message());

  boost::beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  done = false;
  // Reads the header and the whole body, by its length, by its chunks or until the server closes.
  http::async_read(stream, buffer, parser, [&](error_code e, size_t) {
    ec = e;
    done = true;
  });
  if (!Await(ioc, deadline, done, close)) return fail(timed_out);
  if (ec) return fail("reading the response: " + ec.message());
  // One exchange per connection: closing without a TLS close_notify loses nothing.
  close();

  http::response<http::string_body>& response = parser.get();
  HttpsResponse out;
  out.status = static_cast<int>(response.result_int());
  out.reason = std::string(response.reason());
  // The body is moved out of the parser, which is not used again.
  out.body = std::move(response.body());
  return out;
}

}  // namespace

std::string HttpsResponse::StatusText() const {
  // With no reason phrase only the code remains, e.g. "400".
  return reason.empty() ? std::to_string(status) : fmt::format("{} {}", status, reason);
}

Result<HttpsResponse> HttpsPostForm(const std::string& url,
                                    const std::vector<std::pair<std::string, std::string>>& headers,
                                    const std::string& body, const HttpsOptions& options) {
  // Every error, from any step, is worded as Post "<url>": <reason>.
  const auto fail = [&url](std::string why) { return Error::Format("Post \"{}\": {}", url, why); };
  std::string why;
  const std::optional<HttpsUrl> parsed = ParseHttpsUrl(url, &why);
  if (!parsed) return fail(why);
  // The proxy, if any, is chosen from the URL's host and port before any connection is made.
  const Result<std::optional<Proxy>> proxy = options.proxies.For(parsed->host, parsed->port);
  if (!proxy.ok()) return fail(proxy.error().text());
  try {
    return Exchange(*parsed, headers, body, options, *proxy, fail);
  } catch (const std::exception& e) {
    // Asio and OpenSSL report setup failures (no memory, no TLS context) by throwing.
    return fail(e.what());
  }
}

}  // namespace nimbo::auth
