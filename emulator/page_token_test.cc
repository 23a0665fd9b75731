/*
 * Checks that a token decodes only for its own fingerprint and only in the exact form that
 * encoding gives, and that the fingerprint changes with each non-paging request field tried but
 * not with the page size or page token.
 */
#include "emulator/page_token.h"

#include <gtest/gtest.h>

namespace nimbo::emulator {
namespace {

namespace dep = corvane::gridara::deployment::v1alpha1;

TEST(PageTokenTest, DecodesOnlyItsOwnTokensForTheSameQuery) {
  const std::string token = EncodePageToken(1234, 0xfeedface);
  EXPECT_EQ(DecodePageToken(token, 0xfeedface), 1234);
  EXPECT_EQ(
      token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos)
      << token;

  std::string last_char_changed = token;
  // Either replacement differs from the original character, so only the token's final digit
  // changes.
  last_char_changed.back() = last_char_changed.back() == 'A' ? 'B' : 'A';
  const std::string rejected[] = {
      "",  // the first page has no token at all
      "not a token",
      token.substr(1),
      token + "A",
      token + "=",
      last_char_changed,
      EncodePageToken(-1, 0xfeedface),
  };
  for (const std::string& bad : rejected) {
    EXPECT_EQ(DecodePageToken(bad, 0xfeedface), std::nullopt) << bad;
  }
  // This fingerprint differs from the token's only in its lowest bit.
  EXPECT_EQ(DecodePageToken(token, 0xfeedfacf), std::nullopt);
}

TEST(PageTokenTest, FingerprintIgnoresOnlyPagingFields) {
  dep::ListDeploymentsRequest query;
  query.set_project_name("proj");
  const uint64_t base = QueryFingerprint(query);

  dep::ListDeploymentsRequest paged = query;
  paged.set_page_size(7);
  paged.set_page_token("abc");
  EXPECT_EQ(QueryFingerprint(paged), base);

  dep::ListDeploymentsRequest other = query;
  other.set_view(dep::BASIC);
  EXPECT_NE(QueryFingerprint(other), base);
  other = query;
  other.add_filters()->mutable_tags_property_filter()->set_tag("red");
  EXPECT_NE(QueryFingerprint(other), base);
  other = query;
  other.set_project_name("proj2");
  EXPECT_NE(QueryFingerprint(other), base);
}

}  // namespace
}  // namespace nimbo::emulator
