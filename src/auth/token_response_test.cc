/*
 * Tests TokenFromResponse against hand-built responses at a fixed time. The tests cover granted
 * tokens and their expiries, which error message wins when several apply, the redacting and
 * cutting of echoed bodies, and the quoting of control characters in error codes.
 */
#include "auth/token_response.h"

#include <gtest/gtest.h>

#include <climits>

namespace nimbo::auth {
namespace {

using namespace std::chrono_literals;

// A time far from the epoch keeps negative expiries on the clock, so expiry times can be compared
// exactly.
const auto kNow = std::chrono::system_clock::time_point() + 1000h;

// The reason phrase follows the status in the error text; with an empty reason, only the number
// appears, as the 503 case shows.
HttpsResponse Response(int status, std::string body, std::string reason = "") {
  HttpsResponse r;
  r.status = status;
  r.reason = std::move(reason);
  r.body = std::move(body);
  return r;
}

TEST(TokenResponseTest, ReadsTheGrantedToken) {
  // Expiry cases: "120" as text works like a number; 0 gives no expiry; -5 gives a past time;
  // 99999999999 is capped at INT_MAX seconds; and values beyond the clock's range stop at its
  // minimum.
  const struct {
    const char* body;
    Token want;
  } cases[] = {
      {R"({"access_token":"a","token_type":"bearer","expires_in":3600,"refresh_token":"r"})",
       {"a", "bearer", "r", kNow + 3600s}},
      {R"({"access_token":"a","expires_in":"120"})", {"a", "", "", kNow + 120s}},
      {R"({"access_token":"a","expires_in":0,"scope":"x"})", {"a", "", "", std::nullopt}},
      {R"({"access_token":"a","token_type":null})", {"a", "", "", std::nullopt}},
      {R"({"access_token":"a","expires_in":-5})", {"a", "", "", kNow - 5s}},
      {R"({"access_token":"a","expires_in":99999999999})",
       {"a", "", "", kNow + std::chrono::seconds(INT_MAX)}},
      // Far beyond the clock's range: held at its earliest time, not wrapped into the future.
      {R"({"access_token":"a","expires_in":-9223372036854775808})",
       {"a", "", "", std::chrono::system_clock::time_point::min()}},
      {R"({"access_token":"a","expires_in":"-9300000000"})",
       {"a", "", "", std::chrono::system_clock::time_point::min()}},
  };
  for (const auto& c : cases) {
    const Result<Token> token = TokenFromResponse(Response(200, c.body, "OK"), kNow);
    // ASSERT ends the test here, because the field checks below would dereference a failed result.
    ASSERT_TRUE(token.ok()) << c.body << ": " << token.error().text();
    EXPECT_EQ(token->access_token, c.want.access_token) << c.body;
    EXPECT_EQ(token->token_type, c.want.token_type) << c.body;
    EXPECT_EQ(token->refresh_token, c.want.refresh_token) << c.body;
    EXPECT_EQ(token->expiry, c.want.expiry) << c.body;
  }
}

TEST(TokenResponseTest, ReportsWhyThereIsNoToken) {
  // The 200 case with an error field shows that the error field wins over success. The two 401
  // cases show that a non-2xx status wins over a badly typed field. The "null" body shows that
  // null counts as an empty object.
  const struct {
    int status;
    const char* reason;
    const char* body;
    const char* want;
  } cases[] = {
      {400, "Bad Request", R"({"error":"invalid_grant"})", R"(oauth2: "invalid_grant")"},
      {400, "Bad Request",
       R"({"error":"invalid_grant","error_description":"Bad \"token\"\n","error_uri":"https://e/x"})",
       R"(oauth2: "invalid_grant" "Bad \"token\"\n" "https://e/x")"},
      {401, "Unauthorized", R"({"error":"invalid_client","error_uri":"u"})",
       R"(oauth2: "invalid_client" "u")"},
      // Some servers report errors with 200.
      {200, "OK", R"({"error":"slow_down","access_token":"a"})", R"(oauth2: "slow_down")"},
      {500, "Internal Server Error", "<html>oops</html>",
       "oauth2: cannot fetch token: 500 Internal Server Error\nResponse: <html>oops</html>"},
      {503, "", "", "oauth2: cannot fetch token: 503\nResponse: "},
      {401, "Unauthorized", R"({"access_token":5})",
       // A token in an error body is not shown, whatever its type.
       "oauth2: cannot fetch token: 401 Unauthorized\nResponse: {\"access_token\":[redacted]}"},
      {200, "OK", "not json", "oauth2: cannot parse json: the body is not JSON"},
      {200, "OK", "[]", "oauth2: cannot parse json: the body is not a JSON object"},
      {200, "OK", R"({"access_token":5})",
       "oauth2: cannot parse json: field access_token holds number instead of a string"},
      {200, "OK", R"({"access_token":"a","expires_in":1.5})",
       "oauth2: cannot parse json: expires_in holds 1.5 instead of a whole number"},
      {200, "OK", R"({"access_token":"a","expires_in":"soon"})",
       "oauth2: cannot parse json: expires_in \"soon\" is not a whole number"},
      {200, "OK", R"({"token_type":"bearer"})", "oauth2: server response missing access_token"},
      {200, "OK", "null", "oauth2: server response missing access_token"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TokenFromResponse(Response(c.status, c.body, c.reason), kNow).error().text(), c.want)
        << c.status << " " << c.body;
  }
}

// A gateway that echoes the request shows the refresh token and the client secret in its body.
TEST(TokenResponseTest, ErrorBodiesAreRedactedAndCut) {
  // Eight MiB of dots after the echoed request checks that the error text is cut to under 500
  // bytes.
  const std::string echo =
      "POST /auth/v1/token\ngrant_type=refresh_token&refresh_token=r3fr35h"
      "&client_secret=s3cr3t\n" +
      std::string(8 << 20, '.');
  // No secrets are passed, yet the expected text below has both values replaced by [redacted].
  const std::string text =
      TokenFromResponse(Response(502, echo, "Bad Gateway"), kNow).error().text();
  EXPECT_EQ(text.find("r3fr35h"), std::string::npos);
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
  EXPECT_LT(text.size(), 500u);
  // rfind with position 0 checks that the text begins with the given prefix.
  EXPECT_EQ(
      text.rfind("oauth2: cannot fetch token: 502 Bad Gateway\nResponse: POST /auth/v1/token\n"
                 "grant_type=refresh_token&refresh_token=[redacted]&client_secret=[redacted]\n",
                 0),
      0u);
  // error_description goes through the same excerpt, so a refresh_token value in it is hidden as
  // well.
  EXPECT_EQ(
      TokenFromResponse(
          Response(400, R"({"error":"invalid_grant","error_description":"refresh_token=abc"})"),
          kNow)
          .error()
          .text(),
      R"(oauth2: "invalid_grant" "refresh_token=[redacted]")");
}

TEST(TokenResponseTest, QuotesControlCharactersInErrorCodes) {
  // The control character becomes \x01, the tab becomes \t and the backslash is doubled, while the
  // é passes through unchanged.
  EXPECT_EQ(TokenFromResponse(Response(400, "{\"error\":\"a\\u0001\\t\\\\\u00e9\"}"), kNow)
                .error()
                .text(),
            "oauth2: \"a\\x01\\t\\\\\u00e9\"");
}

}  // namespace
}  // namespace nimbo::auth
