/*
 * Tests Dial, Connection::Call and ErrorFromStatus against an in-process gRPC server and a fake
 * token endpoint. Each test dials with ClientOptions, makes Echo calls, then checks either what
 * the server recorded (method, metadata, peer) or the status code and text of the returned Error.
 * The cloud tests pair a TLS server, whose certificates come from TestCertificates, with a token
 * source built by CloudTokens, so the endpoint's request count shows how often a token was
 * fetched. Status codes are compared as gRPC's numbers: 4 DeadlineExceeded, 5 NotFound, 14
 * Unavailable, 16 Unauthenticated.
 */
#include "client/connection.h"

#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <thread>

#include "auth/refresh_token_source.h"
#include "auth/reuse_token_source.h"
#include "base/platform.h"
#include "support/fake_grpc_server.h"
#include "support/fake_token_endpoint.h"
#include "support/local_ports.h"
#include "support/test_certificates.h"
#include "support/tls_front.h"
#include "support/tls_suite.h"

namespace nimbo::client {
namespace {

using namespace std::chrono_literals;
using google::protobuf::StringValue;
using testing::FakeGrpcServer;
using testing::FakeTokenEndpoint;
using testing::TestCertificates;

// The full method path that ServeEcho registers and Echo calls; the server records it as each
// call's method.
constexpr char kEcho[] = "/nimbo.test.Echo/Echo";

// The handler sleeps `delay` before answering, so a test can let a short deadline pass while the
// server is still busy; the answer prefixes the request, so "hi" comes back as "echo: hi".
void ServeEcho(FakeGrpcServer& server, std::chrono::milliseconds delay = 0ms) {
  server.HandleUnary<StringValue, StringValue>(
      kEcho, [delay](const StringValue& request, StringValue* response) {
        std::this_thread::sleep_for(delay);
        response->set_value("echo: " + request.value());
        return grpc::Status::OK;
      });
}

// On a Dial error the test is marked failed and null is returned, with the error's text in the
// failure message.
std::shared_ptr<Connection> MustDial(const ClientOptions& options) {
  Result<std::shared_ptr<Connection>> connection = Dial(options);
  EXPECT_TRUE(connection.ok()) << connection.error().text();
  return connection.ok() ? *connection : nullptr;
}

// Calls Echo with a deadline of `timeout`; the response's value in *value.
Error Echo(const Connection& connection, std::string* value = nullptr,
           std::chrono::milliseconds timeout = 10s) {
  // A fresh context for every call, since a grpc::ClientContext serves a single call.
  grpc::ClientContext ctx;
  ctx.set_deadline(std::chrono::system_clock::now() + timeout);
  StringValue request, response;
  request.set_value("hi");
  Error err = connection.Call(kEcho, &ctx, request, &response);
  // Copied whether or not the call succeeded, so on failure *value holds whatever the response
  // held at that point.
  if (value != nullptr) *value = response.value();
  return err;
}

std::string Metadata(const testing::ReceivedCall& call, const std::string& key) {
  auto it = call.metadata.find(key);
  return it == call.metadata.end() ? "<none>" : it->second;
}

// The file of the certificate authorities that the cloud connections of these tests trust.
std::string TrustedRoots() { return TestCertificates::Trusted().ca_file(); }

// A cloud token source over the fake token endpoint.
std::shared_ptr<auth::TokenSource> CloudTokens(const FakeTokenEndpoint& endpoint) {
  // The HTTPS token request below trusts the same test CA as the TLS gRPC servers. The
  // ReuseTokenSource around the RefreshTokenSource is what makes three calls cost one token
  // request in CloudModeAuthorizesEveryCallWithOneFetchedToken.
  auth::OAuthConfig config;
  config.client_id = "id";
  config.client_secret = "secret";
  config.token_url = endpoint.token_url();
  auth::HttpsOptions https;
  https.roots_file = TestCertificates::Trusted().ca_file();
  auto now = [] { return std::chrono::system_clock::now(); };
  return std::make_shared<auth::ReuseTokenSource>(
      std::make_shared<auth::RefreshTokenSource>(config, "refresh", https, now), now);
}

// Over plaintext the call succeeds, the user-agent starts with the configured one plus a space,
// and no authorization header is sent.
TEST(ConnectionTest, LocalModeSendsTheUserAgentAndNoCredentials) {
  FakeGrpcServer server;
  ServeEcho(server);
  auto connection = MustDial({server.target(), false, nullptr, "nimbo/1.2.3", "", {}});

  std::string value;
  ASSERT_FALSE(Echo(*connection, &value));

  EXPECT_EQ(value, "echo: hi");
  const auto calls = server.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, kEcho);
  // rfind(prefix, 0) == 0 is a starts-with test, because rfind only looks for a match beginning at
  // index 0.
  EXPECT_EQ(Metadata(calls[0], "user-agent").rfind("nimbo/1.2.3 ", 0), 0u)
      << Metadata(calls[0], "user-agent");
  EXPECT_EQ(Metadata(calls[0], "authorization"), "<none>");
}

TEST(ConnectionTest, CloudModeAuthorizesEveryCallWithOneFetchedToken) {
  FakeTokenEndpoint endpoint;
  FakeGrpcServer server(FakeGrpcServer::Transport::kTls);
  ServeEcho(server);
  auto connection =
      MustDial({server.target(), true, CloudTokens(endpoint), "nimbo/1.2.3", TrustedRoots(), {}});

  for (int i = 0; i < 3; ++i) ASSERT_FALSE(Echo(*connection)) << i;

  // One token request serves all three calls, and every call carries that same token as a Bearer
  // authorization.
  EXPECT_EQ(endpoint.requests().size(), 1u);
  const auto calls = server.calls();
  ASSERT_EQ(calls.size(), 3u);
  for (const auto& call : calls) {
    EXPECT_EQ(Metadata(call, "authorization"), "Bearer access-1");
    EXPECT_EQ(Metadata(call, "user-agent").rfind("nimbo/1.2.3 ", 0), 0u);
  }
}

// Neither token answer gives a usable token: the first is a 400 invalid_grant, the second a 200
// whose token contains a newline. In both cases Call must return code 16 with the exact transport
// message, and the server must have recorded nothing.
TEST(ConnectionTest, CloudModeWithoutAUsableTokenFailsUnauthenticatedBeforeSending) {
  const struct {
    FakeTokenEndpoint::Response answer;
    const char* want;
  } cases[] = {
      {FakeTokenEndpoint::Json(400, R"({"error":"invalid_grant"})"),
       R"(transport: oauth2: "invalid_grant")"},
      // gRPC would abort the process on such a header value.
      {FakeTokenEndpoint::Json(200, R"({"access_token":"bad\ntoken"})"),
       "transport: the access token holds characters that a header cannot carry"},
  };
  // A new endpoint, server and connection per case, so the empty call list checked below belongs
  // to this case alone.
  for (const auto& c : cases) {
    FakeTokenEndpoint endpoint;
    endpoint.SetHandler([&c](const FakeTokenEndpoint::Request&) { return c.answer; });
    FakeGrpcServer server(FakeGrpcServer::Transport::kTls);
    ServeEcho(server);
    auto connection =
        MustDial({server.target(), true, CloudTokens(endpoint), "nimbo/1", TrustedRoots(), {}});

    Error err = Echo(*connection);

    ASSERT_TRUE(err.grpc_status().has_value()) << err.text();
    EXPECT_EQ(err.grpc_status()->code, 16);
    EXPECT_EQ(err.grpc_status()->message, c.want);
    EXPECT_EQ(err.text(), std::string("rpc error: code = Unauthenticated desc = ") + c.want);
    // The server saw no call, which shows that the failure happened before anything was sent.
    EXPECT_TRUE(server.calls().empty());
  }
}

// The server's certificate comes from a CA the connection does not trust, so the handshake fails;
// gRPC reports this as Unavailable (14), and no call reaches the server.
TEST(ConnectionTest, CloudModeRejectsAServerItCannotVerify) {
  const TestCertificates other_ca;
  FakeTokenEndpoint endpoint;
  FakeGrpcServer server(FakeGrpcServer::Transport::kTls, other_ca);
  ServeEcho(server);
  auto connection =
      MustDial({server.target(), true, CloudTokens(endpoint), "nimbo/1", TrustedRoots(), {}});

  Error err = Echo(*connection);

  ASSERT_TRUE(err.grpc_status().has_value()) << err.text();
  EXPECT_EQ(err.grpc_status()->code, 14) << err.text();
  EXPECT_TRUE(server.calls().empty());
}

// A certificate from a trusted CA must name the target's host in a subject alternative name: a
// host in the subject's common name alone, or another name, is refused.
TEST(ConnectionTest, CloudModeRequiresTheHostInASubjectAlternativeName) {
  // Both certificates chain to the CA the connection trusts. The first carries no SAN, so the host
  // appears only in the common name; the second names a different DNS host. The refusal therefore
  // comes from the host check, not from the chain, and it still surfaces as Unavailable.
  for (const char* san : {"", "DNS:elsewhere.example"}) {
    const TestCertificates certs(san);
    FakeTokenEndpoint endpoint;
    FakeGrpcServer server(FakeGrpcServer::Transport::kTls, certs);
    ServeEcho(server);
    auto connection =
        MustDial({server.target(), true, CloudTokens(endpoint), "nimbo/1", certs.ca_file(), {}});

    Error err = Echo(*connection);

    ASSERT_TRUE(err.grpc_status().has_value()) << san << ": " << err.text();
    EXPECT_EQ(err.grpc_status()->code, 14) << san << ": " << err.text();
    EXPECT_TRUE(server.calls().empty()) << san;
  }
}

// The channel offers the suites of the TLS policy, as the token request does; a front that
// terminates TLS for the service offers one suite alone.
TEST(ConnectionTest, CloudModeAgreesOnEverySuiteOfTheTlsPolicyAndNoOther) {
  // One plaintext echo server sits behind a TLS front made for each suite. The front terminates
  // TLS with certificates whose key type fits the suite and forwards to server.port().
  FakeTokenEndpoint endpoint;
  FakeGrpcServer server;
  ServeEcho(server);
  for (const testing::TlsSuiteCase& c : testing::PolicySuiteCases()) {
    const TestCertificates& certs = testing::CertificatesWithKey(c.key);
    const testing::TlsFront front(certs, c.suite, static_cast<uint16_t>(server.port()));
    auto connection =
        MustDial({front.target(), true, CloudTokens(endpoint), "nimbo/1", certs.ca_file(), {}});

    const Error err = Echo(*connection);

    // A suite the policy accepts must succeed and show a handshake at the front; a suite it
    // rejects must fail with no handshake.
    EXPECT_EQ(!err, c.accepted) << c.suite.name << ": " << (err ? err.text() : "accepted");
    EXPECT_EQ(front.handshakes() > 0, c.accepted) << c.suite.name;
  }
}

// gRPC is running (a local call was made) before the first cloud channel, whose making still sets
// the suites: one of the policy that gRPC does not offer by default is agreed on.
TEST(ConnectionTest, TheTlsPolicyHoldsForACloudChannelMadeAfterALocalCall) {
  FakeGrpcServer server;
  ServeEcho(server);
  // A successful local call first, so gRPC is already running before any cloud channel exists.
  ASSERT_EQ(Echo(*MustDial({server.target(), false, nullptr, "nimbo/1", "", {}})).text(), "");
  FakeTokenEndpoint endpoint;
  // The front offers only this TLS 1.2 suite, so a successful call proves that the policy's list
  // took effect at the first cloud channel, even though gRPC had already started.
  const testing::TlsFront front(TestCertificates::Trusted(),
                                {.tls13 = false, .name = "ECDHE-ECDSA-CHACHA20-POLY1305"},
                                static_cast<uint16_t>(server.port()));
  auto connection =
      MustDial({front.target(), true, CloudTokens(endpoint), "nimbo/1", TrustedRoots(), {}});
  EXPECT_EQ(Echo(*connection).text(), "");
  EXPECT_GT(front.handshakes(), 0);
}

TEST(ConnectionTest, CloudModeNeedsTrustedCertificateAuthorities) {
  FakeTokenEndpoint endpoint;
  // No file means the system's certificate store, which only Windows has.
  if (!kWindows) {
    EXPECT_EQ(
        Dial({"localhost:443", true, CloudTokens(endpoint), "nimbo/1", "", {}}).error().text(),
        "cannot load the trusted certificates: no file of trusted certificate authorities: set "
        "SSL_CERT_FILE to one in PEM form");
  }
  EXPECT_EQ(
      Dial({"localhost:443", true, CloudTokens(endpoint), "nimbo/1", "/nonexistent/ca.pem", {}})
          .error()
          .text(),
      "cannot load the trusted certificates: open /nonexistent/ca.pem: no such file or directory");
}

// A 1 ms deadline against a handler that sleeps 300 ms: the call ends with DeadlineExceeded (4)
// and gRPC's own message.
TEST(ConnectionTest, DeadlinePassingOnASlowServerIsDeadlineExceeded) {
  FakeGrpcServer server;
  ServeEcho(server, 300ms);
  auto connection = MustDial({server.target(), false, nullptr, "nimbo/1", "", {}});

  Error err = Echo(*connection, nullptr, 1ms);

  ASSERT_TRUE(err.grpc_status().has_value()) << err.text();
  EXPECT_EQ(err.grpc_status()->code, 4) << err.text();
  EXPECT_EQ(err.text(), "rpc error: code = DeadlineExceeded desc = Deadline Exceeded");
}

// gRPC's wording of a refused connection, which the local-service rewrite must recognise:
// "failed to connect to all addresses; last error: UNKNOWN: ipv4:127.0.0.1:<port>: Failed to
// connect to remote host: Connection refused". Its Windows transport says only "WSA Error".
TEST(ConnectionTest, ClosedPortIsUnavailableFailedToConnectConnectionRefused) {
  // Nothing listens on this port. Dial still succeeds because it does not wait for the server, and
  // the refusal only appears as Unavailable (14) on the first call.
  const std::string target = "127.0.0.1:" + std::to_string(testing::ClosedLocalPort());
  auto connection = MustDial({target, false, nullptr, "nimbo/1", "", {}});

  Error err = Echo(*connection);

  ASSERT_TRUE(err.grpc_status().has_value()) << err.text();
  EXPECT_EQ(err.grpc_status()->code, 14);
  EXPECT_EQ(err.grpc_status()->message,
            "failed to connect to all addresses; last error: " +
                (kWindows ? "UNAVAILABLE: ipv4:" + target + ": WSA Error"
                          : "UNKNOWN: ipv4:" + target +
                                ": Failed to connect to remote host: Connection refused"));
}

// The first Connection is destroyed before the second is dialled. Equal peers then show that the
// shared channel outlived it and kept its TCP connection.
TEST(ConnectionTest, DiallingTheSameOptionsAgainReusesTheConnection) {
  FakeGrpcServer server;
  ServeEcho(server);
  const ClientOptions options{server.target(), false, nullptr, "nimbo/reuse", "", {}};

  {
    // The first connection is gone before the second is dialled, as between two pages.
    auto first = MustDial(options);
    ASSERT_FALSE(Echo(*first));
  }
  auto second = MustDial(options);
  ASSERT_FALSE(Echo(*second));

  const auto calls = server.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].peer, calls[1].peer) << "a second TCP connection was opened";
}

// An empty target fails in Dial itself. Targets that cannot be parsed or resolved still dial, then
// fail Unavailable in under 4 s, which shows they do not wait out the 5 s deadline.
TEST(ConnectionTest, MalformedTargetsFailClearlyWithoutHanging) {
  EXPECT_EQ(Dial({"", false, nullptr, "nimbo/1", "", {}}).error().text(),
            "cannot dial an empty target");

  for (const char* target : {"::::", " ", "no port"}) {
    auto connection = MustDial({target, false, nullptr, "nimbo/1", "", {}});
    const auto start = std::chrono::steady_clock::now();
    Error err = Echo(*connection, nullptr, 5s);
    ASSERT_TRUE(err.grpc_status().has_value()) << target << ": " << err.text();
    EXPECT_EQ(err.grpc_status()->code, 14) << target << ": " << err.text();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << target;
  }
}

TEST(ConnectionTest, CloudModeNeedsATokenSource) {
  // Cloud mode with a null token source is refused by Dial before any certificate loading or
  // channel creation.
  EXPECT_EQ(Dial({"localhost:443", true, nullptr, "nimbo/1", "", {}}).error().text(),
            "a cloud connection needs a token source");
}

TEST(ConnectionTest, ErrorFromStatusCarriesTheStatusAndReadsAsRpcError) {
  // NOT_FOUND maps to code 5 and to the name NotFound in the text; an OK status yields an Error
  // that tests false, meaning success.
  Error err = ErrorFromStatus(grpc::Status(grpc::StatusCode::NOT_FOUND, "no such deployment"));
  ASSERT_TRUE(err.grpc_status().has_value());
  EXPECT_EQ(err.grpc_status()->code, 5);
  EXPECT_EQ(err.grpc_status()->message, "no such deployment");
  EXPECT_EQ(err.text(), "rpc error: code = NotFound desc = no such deployment");
  EXPECT_FALSE(ErrorFromStatus(grpc::Status::OK));
}

}  // namespace
}  // namespace nimbo::client
