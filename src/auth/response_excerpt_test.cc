#include "auth/response_excerpt.h"

#include <gtest/gtest.h>

#include <string>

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
