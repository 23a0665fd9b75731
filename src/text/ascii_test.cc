/*
 * Checks that only bytes 'A' to 'Z' change, while the bytes next to both letter ranges, a digit,
 * underscore, a UTF-8 lead byte and an empty string stay as they are.
 */
#include "text/ascii.h"

#include <gtest/gtest.h>

namespace nimbo::text {
namespace {

TEST(AsciiTest, LowersOnlyAsciiCapitals) {
  EXPECT_EQ(AsciiToLower('A'), 'a');
  EXPECT_EQ(AsciiToLower('Z'), 'z');
  EXPECT_EQ(AsciiToLower('a'), 'a');
  // '@' and '[' sit just outside the capitals and '`' and '{' just outside the small letters.
  for (const char c : {'@', '[', '`', '{', '0', '_', '\xC3'}) EXPECT_EQ(AsciiToLower(c), c) << c;
  EXPECT_EQ(AsciiLower("Deploy-ABC_9"), "deploy-abc_9");
  EXPECT_EQ(AsciiLower("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89") << "UTF-8 bytes stay";
  EXPECT_EQ(AsciiLower(""), "");
}

}  // namespace
}  // namespace nimbo::text
