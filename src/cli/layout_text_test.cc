/*
 * Checks that padding counts characters and not bytes, and that trimming removes any Unicode white
 * space but stops at a zero-width space or an undecodable byte.
 */
#include "cli/layout_text.h"

#include <gtest/gtest.h>

namespace nimbo::cli {
namespace {

TEST(LayoutTextTest, RpadCountsCharactersNotBytes) {
  EXPECT_EQ(Rpad("help", 11), "help       ");
  // caf plus the two-byte é is 4 characters in 5 bytes, so a width of 6 adds two spaces, not one.
  EXPECT_EQ(Rpad("caf\xC3\xA9", 6), "caf\xC3\xA9  ");
  EXPECT_EQ(Rpad("output-demo-long", 11), "output-demo-long");
  EXPECT_EQ(Rpad("", 3), "   ");
}

TEST(LayoutTextTest, TrimRightSpaceRemovesAnyTrailingWhiteSpace) {
  EXPECT_EQ(TrimRightSpace("  a b \t\n\r\v\f"), "  a b");
  EXPECT_EQ(TrimRightSpace("x\xC2\xA0\xE3\x80\x80\xC2\x85"), "x");  // NBSP, ideographic, NEL
  EXPECT_EQ(TrimRightSpace("x\xE2\x80\x8B"), "x\xE2\x80\x8B");      // zero-width space stays
  EXPECT_EQ(TrimRightSpace("x\xFF "), "x\xFF");
  EXPECT_EQ(TrimRightSpace(" \n "), "");
}

}  // namespace
}  // namespace nimbo::cli
