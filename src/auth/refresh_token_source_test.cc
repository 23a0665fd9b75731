/*
 * Drives RefreshTokenSource against a FakeTokenEndpoint reached over TLS with test certificates,
 * scripting its answers through SetHandler and checking the requests it recorded. Each
 * RefreshFixture has its own AuthStyleCache in place of the process-wide one. A style learned in
 * one test therefore never reaches another, while sources made from one fixture share what the
 * first learned. The clock is pinned at kNow, so expiries compare exactly.
 */
#include "auth/refresh_token_source.h"

#include <gtest/gtest.h>

#include "support/fake_token_endpoint.h"
#include "support/test_certificates.h"

namespace nimbo::auth {
namespace {

using namespace std::chrono_literals;
using testing::FakeTokenEndpoint;

// Any fixed instant serves; with the clock pinned here, a token granted for 3600 s expires at
// exactly kNow + 3600s.
const auto kNow = std::chrono::system_clock::time_point() + 1000h;
// base64("nimbo+client:s3cr%2Bt"): id and secret are form-encoded before Basic encoding.
constexpr char kBasicAuth[] = "Basic bmltYm8rY2xpZW50OnMzY3IlMkJ0";
// The prefix a kInParams request puts before the grant fields: the space in the id is form-encoded
// as '+' and the '+' in the secret as %2B, and the trailing '&' joins it to grant_type.
constexpr char kFormAuth[] = "client_id=nimbo+client&client_secret=s3cr%2Bt&";

// An endpoint that takes client credentials only as form fields: a request with an Authorization
// header gets 401 invalid_client, one without it gets a token.
FakeTokenEndpoint::Response RejectBasicAuth(const FakeTokenEndpoint::Request& request) {
  if (request.headers.count("authorization") != 0) {
    return FakeTokenEndpoint::Json(401, R"({"error":"invalid_client"})");
  }
  return FakeTokenEndpoint::Token("access-form", 3600);
}

struct RefreshFixture {
  // Each call makes a new source over the same endpoint and cache; the timeout bounds both
  // requests of one GetToken together.
  RefreshTokenSource Source(std::string refresh_token,
                            std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    OAuthConfig config;
    config.client_id = "nimbo client";
    config.client_secret = "s3cr+t";
    config.token_url = endpoint.token_url();
    HttpsOptions https;
    https.roots_file = testing::TestCertificates::Trusted().ca_file();
    https.timeout = timeout;
    return RefreshTokenSource(
        config, std::move(refresh_token), https, [] { return kNow; }, &styles);
  }

  FakeTokenEndpoint endpoint;
  AuthStyleCache styles;
};

// Here the endpoint answers with "access-1", a Bearer token for 3600 s, and no new refresh token,
// so the one sent comes back unchanged.
TEST(RefreshTokenSourceTest, SendsTheRefreshGrantWithBasicAuthentication) {
  RefreshFixture f;
  // The file's line break belongs to the refresh token.
  const Result<Token> token = f.Source("line one\n").GetToken();

  ASSERT_TRUE(token.ok()) << token.error().text();
  EXPECT_EQ(token->access_token, "access-1");
  EXPECT_EQ(token->Type(), "Bearer");
  EXPECT_EQ(token->expiry, kNow + 3600s);
  EXPECT_EQ(token->refresh_token, "line one\n");
  const auto requests = f.endpoint.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/auth/v1/token");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].headers.at("authorization"), kBasicAuth);
  // The newline goes out as %0A and the space as '+'; the id and secret travel only in the header.
  EXPECT_EQ(requests[0].body, "grant_type=refresh_token&refresh_token=line+one%0A");
}

// The first GetToken costs two requests, Basic then form fields; the second source, sharing the
// cache, goes straight to form fields, so three in all.
TEST(RefreshTokenSourceTest, FallsBackToFormFieldsAndRemembersThem) {
  RefreshFixture f;
  f.endpoint.SetHandler(RejectBasicAuth);

  const Result<Token> first = f.Source("r").GetToken();
  ASSERT_TRUE(first.ok()) << first.error().text();
  EXPECT_EQ(first->access_token, "access-form");
  const Result<Token> second = f.Source("r").GetToken();
  ASSERT_TRUE(second.ok()) << second.error().text();

  const auto requests = f.endpoint.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].headers.count("authorization"), 1u);
  EXPECT_EQ(requests[0].body, "grant_type=refresh_token&refresh_token=r");
  for (size_t i : {1, 2}) {
    EXPECT_EQ(requests[i].headers.count("authorization"), 0u) << i;
    EXPECT_EQ(requests[i].body, std::string(kFormAuth) + "grant_type=refresh_token&refresh_token=r")
        << i;
  }
}

// Once Basic has worked for a URL, a later refusal of it is the outcome: no form-field retry, so
// two requests in all.
TEST(RefreshTokenSourceTest, RemembersBasicAuthenticationWithoutFallingBackLater) {
  RefreshFixture f;
  ASSERT_TRUE(f.Source("r").GetToken().ok());
  f.endpoint.SetHandler(RejectBasicAuth);

  EXPECT_EQ(f.Source("r").GetToken().error().text(), R"(oauth2: "invalid_client")");
  EXPECT_EQ(f.endpoint.requests().size(), 2u);
}

// Only the first grant rotates; the later ones hand back an empty refresh token, which leaves
// "rotated" in use, as the second and third bodies show.
TEST(RefreshTokenSourceTest, UsesARotatedRefreshTokenFromThenOn) {
  RefreshFixture f;
  int grants = 0;
  f.endpoint.SetHandler([&grants](const FakeTokenEndpoint::Request&) {
    ++grants;
    return FakeTokenEndpoint::Token("access-" + std::to_string(grants), 3600,
                                    grants == 1 ? "rotated" : "");
  });
  RefreshTokenSource source = f.Source("original");

  EXPECT_EQ(source.GetToken()->refresh_token, "rotated");
  EXPECT_EQ(source.GetToken()->refresh_token, "rotated");
  EXPECT_TRUE(source.GetToken().ok());

  const auto requests = f.endpoint.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].body, "grant_type=refresh_token&refresh_token=original");
  EXPECT_EQ(requests[1].body, "grant_type=refresh_token&refresh_token=rotated");
  EXPECT_EQ(requests[2].body, "grant_type=refresh_token&refresh_token=rotated");
}

// A 400 makes the source try form fields too, even for invalid_grant; when both fail, the error
// and its description make the message and no style is remembered.
TEST(RefreshTokenSourceTest, RefusedRefreshTokenFailsAfterBothStyles) {
  RefreshFixture f;
  f.endpoint.SetHandler([](const FakeTokenEndpoint::Request&) {
    return FakeTokenEndpoint::Json(
        400, R"({"error":"invalid_grant","error_description":"Token is not active"})");
  });

  EXPECT_EQ(f.Source("r").GetToken().error().text(),
            R"(oauth2: "invalid_grant" "Token is not active")");
  EXPECT_EQ(f.endpoint.requests().size(), 2u);
  EXPECT_FALSE(f.styles.Lookup(f.endpoint.token_url()).has_value());
}

// Only a refusal of the client's Basic credentials (400 or 401) is worth a second request with
// form fields; any other answer is the outcome.
struct FirstAnswerCase {
  std::string name;
  FakeTokenEndpoint::Response answer;
  // How many requests one GetToken makes: 2 when the first answer leads to form fields, 1
  // otherwise.
  size_t requests;
};
void PrintTo(const FirstAnswerCase& c, std::ostream* os) { *os << c.name; }

class FallbackTest : public ::testing::TestWithParam<FirstAnswerCase> {};

// Basic requests get the case's answer and form-field requests a token, so two requests mean a
// fallback that leaves kInParams cached; with one, the first answer is the result and nothing is
// cached.
TEST_P(FallbackTest, FormFieldsOnlyAfterTheEndpointRefusedBasicAuthentication) {
  RefreshFixture f;
  const FakeTokenEndpoint::Response first = GetParam().answer;
  f.endpoint.SetHandler([first](const FakeTokenEndpoint::Request& request) {
    if (request.headers.count("authorization") != 0) return first;
    return FakeTokenEndpoint::Token("access-form", 3600);
  });
  const Result<Token> token = f.Source("r").GetToken();
  const auto requests = f.endpoint.requests();
  ASSERT_EQ(requests.size(), GetParam().requests);
  if (GetParam().requests == 2) {
    ASSERT_TRUE(token.ok()) << token.error().text();
    EXPECT_EQ(token->access_token, "access-form");
    EXPECT_EQ(f.styles.Lookup(f.endpoint.token_url()), AuthStyle::kInParams);
  } else {
    EXPECT_FALSE(token.ok());
    EXPECT_FALSE(f.styles.Lookup(f.endpoint.token_url()).has_value());
  }
}

// Of these answers only 400 and 401 lead to a second request; 403, 503 and an error body with
// status 200 end the call.
INSTANTIATE_TEST_SUITE_P(
    Answers, FallbackTest,
    ::testing::Values(FirstAnswerCase{"BadRequest",
                                      FakeTokenEndpoint::Json(400, R"({"error":"invalid_client"})"),
                                      2},
                      FirstAnswerCase{"Unauthorized", FakeTokenEndpoint::Json(401, "{}"), 2},
                      FirstAnswerCase{"Forbidden", FakeTokenEndpoint::Json(403, "{}"), 1},
                      FirstAnswerCase{"ServerError", FakeTokenEndpoint::Json(503, "busy"), 1},
                      FirstAnswerCase{"ErrorWithOkStatus",
                                      FakeTokenEndpoint::Json(200, R"({"error":"invalid_grant"})"),
                                      1}),
    [](const auto& p) { return p.param.name; });

// The endpoint never answers, so the request may have arrived; the source gives up at 300 ms
// rather than posting again.
TEST(RefreshTokenSourceTest, SilentEndpointFailsAtTheTimeoutWithoutASecondRequest) {
  RefreshFixture f;
  f.endpoint.SetHandler(
      [](const FakeTokenEndpoint::Request&) { return FakeTokenEndpoint::Silence(); });
  const Result<Token> token = f.Source("r", 300ms).GetToken();
  EXPECT_EQ(token.error().text(),
            "Post \"" + f.endpoint.token_url() + "\": no response within 300ms");
  // At most the one request: on a loaded machine the 300 ms can end during the TLS handshake,
  // before the request is sent.
  EXPECT_LE(f.endpoint.requests().size(), 1u);
}

// A zero budget fails with the same timeout message before anything is sent.
TEST(RefreshTokenSourceTest, NoTimeLeftSendsNothing) {
  RefreshFixture f;
  EXPECT_EQ(f.Source("r", 0ms).GetToken().error().text(),
            "Post \"" + f.endpoint.token_url() + "\": no response within 0ms");
  EXPECT_TRUE(f.endpoint.requests().empty());
}

// An empty refresh token is refused locally; the endpoint sees nothing.
TEST(RefreshTokenSourceTest, EmptyRefreshTokenFailsWithoutARequest) {
  RefreshFixture f;
  EXPECT_EQ(f.Source("").GetToken().error().text(),
            "oauth2: token expired and refresh token is not set");
  EXPECT_TRUE(f.endpoint.requests().empty());
}

}  // namespace
}  // namespace nimbo::auth
