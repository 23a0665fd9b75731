/*
 * Pins Quote, QuoteRune and QuoteBackquoted to the escapes of the `%q` and `%#q` verbs, covering
 * named escapes, printable and non-printable UTF-8 and malformed bytes.
 */
#include "text/go_quote.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbo::text {
namespace {

struct QuoteCase {
  std::string in;
  std::string want;
};

TEST(QuoteTest, EscapesLikeTheFormatVerb) {
  // Malformed input is escaped byte by byte: the overlong C0 80 yields two \x escapes and the
  // encoded surrogate three, while a real U+FFFD stays literal.
  const QuoteCase cases[] = {
      {"", R"("")"},
      {"abc", R"("abc")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"it's", R"("it's")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\0\x1b\x7f", 3), R"("\x00\x1b\x7f")"},
      {"caf\xC3\xA9 \xE6\x97\xA5", "\"caf\xC3\xA9 \xE6\x97\xA5\""},  // printable UTF-8 kept
      {"\xC2\xA0", R"("\u00a0")"},                                   // no-break space
      {"\xE2\x80\x8B", R"("\u200b")"},                               // zero-width space
      {"\xF3\xA0\x80\x81", R"("\U000e0001")"},                       // language tag
      {"\xff", R"("\xff")"},                                         // stray byte
      {"a\xC3", R"("a\xc3")"},                                       // truncated sequence
      {"\xC0\x80", R"("\xc0\x80")"},                                 // overlong NUL
      {"\xED\xA0\x80", R"("\xed\xa0\x80")"},                         // surrogate
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},                          // a real U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.in;
}

TEST(QuoteTest, QuotesSingleCharacters) {
  EXPECT_EQ(QuoteRune('x'), "'x'");
  EXPECT_EQ(QuoteRune('\''), R"('\'')");
  EXPECT_EQ(QuoteRune('"'), "'\"'");
  EXPECT_EQ(QuoteRune('\n'), R"('\n')");
  EXPECT_EQ(QuoteRune(0x01), R"('\x01')");
  // 0xE9 is taken as U+00E9 and comes out as its two-byte UTF-8 form.
  EXPECT_EQ(QuoteRune(0xE9), "'\xC3\xA9'");  // a byte reads as the character of that number
  EXPECT_EQ(QuoteRune(0x85), R"('\u0085')");
  EXPECT_EQ(QuoteRune(0x110000), "'\xEF\xBF\xBD'");
}

TEST(QuoteTest, BackquotesWhenPossible) {
  EXPECT_EQ(QuoteBackquoted("bogus"), "`bogus`");
  EXPECT_EQ(QuoteBackquoted("a\tb \"c\""), "`a\tb \"c\"`");
  EXPECT_EQ(QuoteBackquoted("a`b"), R"("a`b")");
  EXPECT_EQ(QuoteBackquoted("a\nb"), R"("a\nb")");
  EXPECT_EQ(QuoteBackquoted("\xff"), R"("\xff")");
  EXPECT_EQ(QuoteBackquoted("\xEF\xBB\xBFx"), R"("\ufeffx")");
}

}  // namespace
}  // namespace nimbo::text
