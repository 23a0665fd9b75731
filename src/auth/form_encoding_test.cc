/*
 * Tests the form encoding: escaping of unreserved bytes, spaces, reserved characters, control
 * bytes and UTF-8, and the key order and escaping of a whole body.
 */
#include "auth/form_encoding.h"

#include <gtest/gtest.h>

namespace nimbo::auth {
namespace {

TEST(FormEncodingTest, EscapeKeepsUnreservedBytesOnly) {
  const struct {
    std::string value;
    const char* want;
  } cases[] = {
      {"AZaz09-_.~", "AZaz09-_.~"},
      {"a b", "a+b"},
      {"line\n", "line%0A"},
      {"+&=%/?#:", "%2B%26%3D%25%2F%3F%23%3A"},
      {std::string("\0\x7f", 2), "%00%7F"},
      {"\xc3\xa9", "%C3%A9"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormEscape(c.value), c.want) << c.value;
}

TEST(FormEncodingTest, EncodeSortsByKeyAndEscapesBothSides) {
  // "a key" sorts first because 'a' precedes 'c', 'g' and 'r', and its space becomes '+'.
  EXPECT_EQ(EncodeForm({{"refresh_token", "r t\n"},
                        {"grant_type", "refresh_token"},
                        {"client_id", "id"},
                        {"a key", "1"}}),
            "a+key=1&client_id=id&grant_type=refresh_token&refresh_token=r+t%0A");
}

}  // namespace
}  // namespace nimbo::auth
