#include "auth/response_excerpt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbo::auth {
namespace {

TEST(ResponseExcerptTest, RedactsTheValuesOfSecretsInEveryCommonForm) {
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {R"({"refresh_token":"r3fr35h","scope":"x"})", R"({"refresh_token":[redacted],"scope":"x"})"},
      {R"({"access_token" : "a\"b", "id_token":"i"})",
       R"({"access_token" : [redacted], "id_token":[redacted]})"},
      {"grant_type=refresh_token&refresh_token=r%0A&client_secret=s3cr%2Bt",
       "grant_type=refresh_token&refresh_token=[redacted]&client_secret=[redacted]"},
      {"client_secret: s3cret\nnext line", "client_secret: [redacted]\nnext line"},
      {"<p>refresh_token='abc'</p>", "<p>refresh_token=[redacted]</p>"},
      {R"({"refresh_token":"unterminated)", R"({"refresh_token":[redacted])"},
      // Names inside other words, or without a value, are left alone.
      {"my_refresh_token=x refresh_tokens=y", "my_refresh_token=x refresh_tokens=y"},
      {"the refresh_token is invalid", "the refresh_token is invalid"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResponseExcerpt(c.text), c.want) << c.text;
}

// Echoed requests: headers and credentials in the forms a gateway's error page shows them.
TEST(ResponseExcerptTest, RedactsAuthorizationHeadersAndCredentials) {
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"POST /t HTTP/1.1\r\nAuthorization: Basic Y2xpOnMz\r\nHost: h\r\n",
       "POST /t HTTP/1.1\r\nAuthorization: [redacted]\r\nHost: h\r\n"},
      {"proxy-authorization: Negotiate abc def\nnext", "proxy-authorization: [redacted]\nnext"},
      {R"({"headers":{"Authorization":["Bearer x.y.z"],"Accept":"*/*"}})",
       R"({"headers":{"Authorization":[[redacted]],"Accept":"*/*"}})"},
      {"<td>authorization</td><td>Basic Y2xpOnMzY3IzdA==</td>",
       "<td>authorization</td><td>Basic [redacted]</td>"},
      {"sent Bearer eyJhbGciOiJIUzI1NiJ9.e30.sig and BASIC dXNlcjpwYXNz",
       "sent Bearer [redacted] and BASIC [redacted]"},
      // Words of a sentence and parameters of a challenge are no credentials.
      {"Bearer token expired; Basic authentication failed",
       "Bearer token expired; Basic authentication failed"},
      {R"(WWW-Authenticate: Bearer realm="api", error="invalid_token")",
       R"(WWW-Authenticate: Bearer realm="api", error="invalid_token")"},
      {"the authorization server is down", "the authorization server is down"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResponseExcerpt(c.text), c.want) << c.text;
}

// The secrets a request carried, in every form an echo may give them, wherever they appear.
TEST(ResponseExcerptTest, RedactsTheGivenSecretsInEveryEchoedForm) {
  const std::vector<std::string> secrets = {"s3cr3t/client+secret", "r3fresh token\n",
                                            "corvane_cli:s3cr3t%2Fclient%2Bsecret", "ab",
                                            "<p&ss\"w0rd>"};
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"your secret s3cr3t/client+secret is wrong", "your secret [redacted] is wrong"},
      {"echo: s3cr3t%2Fclient%2Bsecret.", "echo: [redacted]."},
      {"echo: s3cr3t%2fclient%2bsecret.", "echo: [redacted]."},
      {"token=r3fresh+token%0A&x=1", "token=[redacted]&x=1"},
      {"token=r3fresh%20token%0A&x=1", "token=[redacted]&x=1"},
      {R"({"got":"r3fresh token\n"})", R"({"got":"[redacted]"})"},
      {R"({"got":"<p&ss\"w0rd>"})", R"({"got":"[redacted]"})"},
      // HTML-safe JSON.
      {R"({"got":"\u003cp\u0026ss\"w0rd\u003e"})", R"({"got":"[redacted]"})"},
      {"<pre>r3fresh token</pre>", "<pre>[redacted]</pre>"},
      // Base64 of "corvane_cli:s3cr3t%2Fclient%2Bsecret".
      {"creds Y29ydmFuZV9jbGk6czNjcjN0JTJGY2xpZW50JTJCc2VjcmV0", "creds [redacted]"},
      {"cr3ds=Y29ydmFuZV9jbGk6czNjcjN0JTJGY2xpZW50JTJCc2VjcmV0;", "cr3ds=[redacted];"},
      // A secret shorter than kMinLiteralSecretBytes is not searched for.
      {"about", "about"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResponseExcerpt(c.text, secrets), c.want) << c.text;
}

TEST(ResponseExcerptTest, CutsLongTextsAtACharacterBoundary) {
  EXPECT_EQ(ResponseExcerpt(std::string(kMaxExcerptBytes, 'x')),
            std::string(kMaxExcerptBytes, 'x'));
  EXPECT_EQ(ResponseExcerpt(std::string(8 << 20, 'x')),
            std::string(kMaxExcerptBytes, 'x') + " ... (" +
                std::to_string((8 << 20) - kMaxExcerptBytes) + " more bytes)");
  // "é" is two bytes; the cut never falls between them.
  const std::string accented = std::string(kMaxExcerptBytes - 1, 'x') + "\xc3\xa9tail";
  EXPECT_EQ(ResponseExcerpt(accented),
            std::string(kMaxExcerptBytes - 1, 'x') + " ... (6 more bytes)");
  // Nor between the two bytes of a CRLF line break.
  const std::string page = std::string(kMaxExcerptBytes - 1, 'x') + "\r\n</html>\r\n";
  EXPECT_EQ(ResponseExcerpt(page), std::string(kMaxExcerptBytes - 1, 'x') + " ... (11 more bytes)");
  // A secret at the cut is redacted whole before the cut is made.
  const std::string echo =
      std::string(kMaxExcerptBytes - 10, ' ') + "refresh_token=" + std::string(100, 'q');
  EXPECT_EQ(ResponseExcerpt(echo).find('q'), std::string::npos);
}

}  // namespace
}  // namespace nimbo::auth
