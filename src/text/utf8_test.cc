/*
 * Exercises decoding widths, encoding at every sequence length and whole-string validation, with a
 * malformed case for each rule that DecodeRune enforces.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace nimbo::text {
namespace {

TEST(Utf8Test, DecodesAndStepsOverBadBytes) {
  struct Case {
    std::string_view in;
    char32_t rune;
    std::size_t width;
  };
  const Case cases[] = {
      {"", kRuneError, 0},
      {"a", 'a', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xC3", kRuneError, 1},
      {"\x80", kRuneError, 1},
      {"\xE0\x80\x80", kRuneError, 1},      // overlong
      {"\xF4\x90\x80\x80", kRuneError, 1},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    // The width is seeded with 99, so the test sees every path write it, including 0 for the empty
    // input.
    std::size_t width = 99;
    EXPECT_EQ(DecodeRune(c.in, &width), c.rune) << c.in;
    EXPECT_EQ(width, c.width) << c.in;
  }
  // The lone FF byte counts as one character alongside the valid ones.
  EXPECT_EQ(RuneCount("h\xC3\xA9\xFFllo"), 6u);
}

TEST(Utf8Test, EncodesEveryLength) {
  std::string out;
  for (const char32_t r :
       {char32_t{'a'}, char32_t{0xE9}, char32_t{0x20AC}, char32_t{0x1F600}, char32_t{0xD800}}) {
    AppendRune(&out, r);
  }
  EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(Utf8Test, IsValidUtf8AcceptsWellFormedAndRefusesMalformed) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // The U+FFFD case separates a real replacement character, which is three bytes long, from a
  // decode failure; both return kRuneError.
  const Case cases[] = {
      {"", true},
      {"plain {\"a\": 1}\r\n", true},
      {"\xef\xbb\xbf{}", true},  // byte order mark
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
      {"\xff", false},
      {"\xc3", false},              // truncated
      {"\xc0\xaf", false},          // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"abc\x80", false},
      {"\xef\xbf\xbd", true},  // U+FFFD itself
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace nimbo::text
