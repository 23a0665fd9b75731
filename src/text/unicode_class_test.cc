/*
 * Spot-checks both classifiers at their edges: the space and non-ASCII letters are printable,
 * while tab, U+00A0 and U+10FFFF are not; the space set holds U+0085, U+00A0, U+2003 and U+3000
 * but not U+200B.
 */
#include "text/unicode_class.h"

#include <gtest/gtest.h>

namespace nimbo::text {
namespace {

TEST(UnicodeClassTest, ClassifiesPrintableAndSpace) {
  EXPECT_TRUE(IsPrint(' '));
  EXPECT_TRUE(IsPrint(0xE9));
  EXPECT_TRUE(IsPrint(0x1F600));
  EXPECT_FALSE(IsPrint('\t'));
  EXPECT_FALSE(IsPrint(0xA0));
  EXPECT_FALSE(IsPrint(0x10FFFF));
  for (const char32_t r : {char32_t{' '}, char32_t{'\t'}, char32_t{'\v'}, char32_t{0x85},
                           char32_t{0xA0}, char32_t{0x2003}, char32_t{0x3000}}) {
    EXPECT_TRUE(IsSpace(r)) << static_cast<int>(r);
  }
  EXPECT_FALSE(IsSpace('x'));
  EXPECT_FALSE(IsSpace(0x200B));
}

}  // namespace
}  // namespace nimbo::text
