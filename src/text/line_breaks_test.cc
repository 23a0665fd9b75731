/*
 * Checks that a forged second line and a CRLF pair become escapes, while an existing backslash-n
 * stays as typed.
 */
#include "text/line_breaks.h"

#include <gtest/gtest.h>

namespace nimbo::text {
namespace {

TEST(EscapeLineBreaksTest, KeepsOneLine) {
  EXPECT_EQ(EscapeLineBreaks("operations/7"), "operations/7");
  EXPECT_EQ(EscapeLineBreaks("op\nFAKE: success"), "op\\nFAKE: success");
  EXPECT_EQ(EscapeLineBreaks("a\r\nb\\n"), "a\\r\\nb\\n");
  EXPECT_EQ(EscapeLineBreaks(""), "");
}

}  // namespace
}  // namespace nimbo::text
