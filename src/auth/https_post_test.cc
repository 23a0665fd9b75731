/*
 * Tests HttpsPostForm against local fake token endpoints, CONNECT proxies and a silent DNS server.
 * It covers what the request carries, dialling addresses without lookups, the TLS policy's suites,
 * certificate checks, the TLS 1.2 floor, the failures reported and the time-out.
 */
#include "auth/https_post.h"

#include <gtest/gtest.h>

#include "support/connect_proxy.h"
#include "support/environment.h"
#include "support/fake_dns_server.h"
#include "support/fake_token_endpoint.h"
#include "support/local_ports.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"
#include "support/tls_suite.h"

namespace nimbo::auth {
namespace {

using testing::FakeTokenEndpoint;
using testing::TestCertificates;

// Options that trust only the test CA in `certs`, leaving every other option at its default.
HttpsOptions Trusting(const TestCertificates& certs) {
  HttpsOptions options;
  options.roots_file = certs.ca_file();
  return options;
}

TEST(HttpsPostTest, PostsTheFormToANamedHostAndReturnsAnyStatus) {
  FakeTokenEndpoint endpoint;
  // Answers every request with 503, which must come back as a response, not as an error.
  endpoint.SetHandler([](const FakeTokenEndpoint::Request&) {
    return FakeTokenEndpoint::Response{503, "text/plain", "come back later"};
  });
  // A named host with a port, a path and a query, so that the Host header and the target can be
  // checked as sent.
  const std::string url = "https://localhost:" + std::to_string(endpoint.port()) + "/p/t?q=1";

  HttpsOptions options = Trusting(TestCertificates::Trusted());
  options.user_agent = "nimbo/1.2 (linux; amd64)";
  const Result<HttpsResponse> response =
      HttpsPostForm(url, {{"Authorization", "Basic eDp5"}}, "a=1&b=%0A", options);

  ASSERT_TRUE(response.ok()) << response.error().text();
  EXPECT_EQ(response->StatusText(), "503 Service Unavailable");
  EXPECT_EQ(response->body, "come back later");
  const auto requests = endpoint.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/p/t?q=1");
  // The Host header carries the port as the URL wrote it.
  EXPECT_EQ(requests[0].headers.at("host"), "localhost:" + std::to_string(endpoint.port()));
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
  // The caller's header reaches the server unchanged.
  EXPECT_EQ(requests[0].headers.at("authorization"), "Basic eDp5");
  EXPECT_EQ(requests[0].headers.at("user-agent"), "nimbo/1.2 (linux; amd64)");
  // The body goes out exactly as given; HttpsPostForm does not encode it.
  EXPECT_EQ(requests[0].body, "a=1&b=%0A");
}

// Proxy settings as if HTTPS_PROXY held `url` and no other variable were set.
ProxySettings ProxyAt(const std::string& url) {
  return ProxySettings::FromEnvironment([url](const std::string& name) {
    return name == "HTTPS_PROXY" ? std::optional<std::string>(url) : std::nullopt;
  });
}

// Where DNS never answers (behind a mandatory proxy, say), a host or a proxy given by its IP
// address is still reached: an address is never looked up.
TEST(HttpsPostTest, AnAddressIsDialledWithoutAskingTheDns) {
  FakeTokenEndpoint endpoint;
  testing::ConnectProxy proxy;
  testing::ConnectProxy refusing(407);
  const std::string port = std::to_string(endpoint.port());
  const std::string proxied_url = "https://" + std::string(testing::kProxiedHost) + ":" + port;
  // The refusing proxy's host:port, as the error names it.
  const std::string refusing_address = refusing.url().substr(std::string("http://").size());
  const struct {
    std::string url;
    std::string proxy;
    std::string want;  // the status, or the error
  } cases[] = {
      {"https://127.0.0.1:" + port + "/t", "", "200 OK"},
      {proxied_url + "/t", proxy.url(), "200 OK"},
      {proxied_url + "/t", refusing.url(),
       "Post \"" + proxied_url + "/t\": proxyconnect tcp: " + refusing_address +
           " refused the tunnel to " + std::string(testing::kProxiedHost) + ":" + port +
           ": 407 Refused"},
  };
  // Each case gets a fresh silent DNS server, so its query count belongs to that case alone.
  for (const auto& c : cases) {
    testing::FakeDnsServer silent;
    HttpsOptions options = Trusting(TestCertificates::Trusted());
    options.dns_servers = silent.server();
    // The first case has no proxy URL and expects the endpoint to be reached directly.
    options.proxies = ProxyAt(c.proxy);
    options.timeout = std::chrono::seconds(5);  // only a lookup would run out of it
    const Result<HttpsResponse> response = HttpsPostForm(c.url, {}, "", options);
    EXPECT_EQ(response.ok() ? response->StatusText() : response.error().text(), c.want) << c.url;
    // A single query, for the target or for the proxy, fails the case even when the request
    // succeeded.
    EXPECT_EQ(silent.queries(), 0) << c.url;
  }
}

// The token request offers the suites of the TLS policy, as the gRPC channel does.
TEST(HttpsPostTest, AgreesOnEverySuiteOfTheTlsPolicyAndNoOther) {
  // Each case serves one suite from a certificate with the key type it needs; `accepted` says
  // whether the client must agree on it.
  for (const testing::TlsSuiteCase& c : testing::PolicySuiteCases()) {
    const TestCertificates& certs = testing::CertificatesWithKey(c.key);
    FakeTokenEndpoint endpoint(certs, c.suite);
    const std::string url = "https://localhost:" + std::to_string(endpoint.port()) + "/t";
    const Result<HttpsResponse> response = HttpsPostForm(url, {}, "", Trusting(certs));
    EXPECT_EQ(response.ok(), c.accepted)
        << c.suite.name << ": " << (response.ok() ? "accepted" : response.error().text());
    // A refused suite fails in the handshake, so no request reaches the endpoint.
    EXPECT_EQ(endpoint.requests().size(), c.accepted ? 1u : 0u) << c.suite.name;
  }
}

TEST(HttpsPostTest, RefusesServersItCannotVerify) {
  const TestCertificates other_ca;  // its own CA, unknown to the client
  const TestCertificates wrong_name("DNS:elsewhere.example");
  const TestCertificates common_name_only("");
  const struct {
    const char* name;
    const TestCertificates& served;
    const TestCertificates& trusted;
    const char* host;
    const char* want;
  } cases[] = {
      {"unknown CA", other_ca, TestCertificates::Trusted(), "127.0.0.1",
       "tls: failed to verify certificate: unable to get local issuer certificate"},
      {"IP not in the certificate", wrong_name, wrong_name, "127.0.0.1",
       "tls: failed to verify certificate: IP address mismatch"},
      {"name not in the certificate", wrong_name, wrong_name, "localhost",
       "tls: failed to verify certificate: hostname mismatch"},
      // The host only in the subject's common name, in no subject alternative name.
      {"name only in the common name", common_name_only, common_name_only, "localhost",
       "tls: failed to verify certificate: hostname mismatch"},
  };
  // Each case serves its own certificate and trusts its own CA list; the handshake must fail with
  // OpenSSL's reason.
  for (const auto& c : cases) {
    FakeTokenEndpoint endpoint(c.served);
    const std::string url =
        "https://" + std::string(c.host) + ":" + std::to_string(endpoint.port()) + "/t";
    // The whole error is compared, so both the Post prefix and the verification reason must match.
    EXPECT_EQ(HttpsPostForm(url, {}, "", Trusting(c.trusted)).error().text(),
              "Post \"" + url + "\": " + c.want)
        << c.name;
    // Nothing is posted to a server that failed verification.
    EXPECT_TRUE(endpoint.requests().empty()) << c.name;
  }
}

// Even where the machine's OpenSSL configuration allows the old protocols to every program
// (security level 0, TLS 1.0 and later), the token request keeps its floor of TLS 1.2.
TEST(HttpsPostTest, RefusesAServerThatOffersOnlyTls11) {
  // Points OPENSSL_CONF at a configuration that allows TLS 1.0 and security level 0 by default.
  const testing::TempDir dir;
  ASSERT_TRUE(testing::SetEnv("OPENSSL_CONF", dir.Write("openssl.cnf", R"(openssl_conf = init
[init]
ssl_conf = ssl
[ssl]
system_default = lenient
[lenient]
MinProtocol = TLSv1
CipherString = DEFAULT:@SECLEVEL=0
)")));
  FakeTokenEndpoint endpoint(TestCertificates::Trusted(), FakeTokenEndpoint::Tls::kOnly11);
  const std::string url = "https://localhost:" + std::to_string(endpoint.port()) + "/t";
  const Result<HttpsResponse> response =
      HttpsPostForm(url, {}, "refresh_token=r", Trusting(TestCertificates::Trusted()));
  ASSERT_FALSE(response.ok());
  // rfind at position 0 checks only the prefix, since OpenSSL's wording of the handshake failure
  // may vary.
  EXPECT_EQ(response.error().text().rfind("Post \"" + url + "\": tls: handshake failed: ", 0), 0u)
      << response.error().text();
  EXPECT_TRUE(endpoint.requests().empty());
}

TEST(HttpsPostTest, ReportsFailuresToReachTheServer) {
  // A local port with nothing listening, so the connection is refused.
  const std::string closed = "https://127.0.0.1:" + std::to_string(testing::ClosedLocalPort());
  const struct {
    std::string url;
    std::string roots_file;
    std::string want;
  } cases[] = {
      {closed + "/t", TestCertificates::Trusted().ca_file(),
       "dial tcp 127.0.0.1:" + closed.substr(closed.rfind(':') + 1) +
           ": connect: connection refused"},
      {"http://127.0.0.1/t", "", "unsupported protocol scheme \"http\""},
      {"https:///t", "", "no Host in request URL"},
      {"https://127.0.0.1:44x/t", "", "invalid port \":44x\" after host"},
      {"https://127.0.0.1:65536/t", "", "invalid port \":65536\" after host"},
      {closed + "/t", "/nonexistent/ca.pem",
       "cannot load the trusted certificates: open /nonexistent/ca.pem: no such file or "
       "directory"},
  };
  // Default options trust the system's store; the invalid URLs fail while parsing, before any
  // roots are loaded.
  for (const auto& c : cases) {
    HttpsOptions options;
    // The missing roots file fails before the closed port is dialled, since the roots are loaded
    // before the lookup.
    options.roots_file = c.roots_file;
    EXPECT_EQ(HttpsPostForm(c.url, {}, "", options).error().text(),
              "Post \"" + c.url + "\": " + c.want);
  }
}

TEST(HttpsPostTest, GivesUpOnASilentServerAtTheTimeout) {
  const testing::SilentLocalListener silent;
  const std::string url = "https://127.0.0.1:" + std::to_string(silent.port()) + "/t";
  HttpsOptions options = Trusting(TestCertificates::Trusted());
  // A short time-out bounds the whole exchange against a listener that never answers.
  options.timeout = std::chrono::milliseconds(200);

  const auto start = std::chrono::steady_clock::now();
  const Error err = HttpsPostForm(url, {}, "", options).error();

  // The message names the configured time-out in milliseconds.
  EXPECT_EQ(err.text(), "Post \"" + url + "\": no response within 200ms");
  // Ending well before 5 s shows that the deadline, not some longer wait, stopped the exchange.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace nimbo::auth
