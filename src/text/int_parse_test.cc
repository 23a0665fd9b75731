/*
 * Tables of inputs for ParseInt32 and ParseBool, checking each value read and the exact text of
 * each error.
 */
#include "text/int_parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace nimbo::text {
namespace {

TEST(ParseInt32Test, ReadsEveryNotation) {
  struct Case {
    std::string in;
    std::int32_t want;
  };
  // A bare leading zero means octal, so 017 and 0_17 are both 15; the minimum is written as
  // -2147483647 - 1 so that every operand is an int literal.
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"99", 99},
      {"+20", 20},
      {"-20", -20},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-0x10", -16},
      {"0o17", 15},
      {"0O17", 15},
      {"017", 15},
      {"0b101", 5},
      {"0B101", 5},
      {"1_000", 1000},
      {"0x_1F", 31},
      {"0_17", 15},
      {"-1_2_3", -123},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"0x7fffffff", 2147483647},
  };
  for (const auto& c : cases) {
    const Result<std::int32_t> got = ParseInt32(c.in);
    ASSERT_TRUE(got.ok()) << c.in << ": " << got.error().text();
    EXPECT_EQ(*got, c.want) << c.in;
  }
}

TEST(ParseInt32Test, ReportsSyntaxAndRangeErrors) {
  struct Case {
    std::string in;
    std::string want;
  };
  // 0x has only two characters, so it reads as octal 0 followed by an x that is no octal digit,
  // and the \n in its message is the escape from Quote. 0x1_0000_0000 is 2^32, one past the 32-bit
  // magnitude cap, and the twenty-digit case overflows before its trailing x is seen, so range
  // wins over syntax.
  const Case cases[] = {
      {"", R"(strconv.ParseInt: parsing "": invalid syntax)"},
      {"abc", R"(strconv.ParseInt: parsing "abc": invalid syntax)"},
      {"+", R"(strconv.ParseInt: parsing "+": invalid syntax)"},
      {"-", R"(strconv.ParseInt: parsing "-": invalid syntax)"},
      {"--1", R"(strconv.ParseInt: parsing "--1": invalid syntax)"},
      {" 1", R"(strconv.ParseInt: parsing " 1": invalid syntax)"},
      {"1.5", R"(strconv.ParseInt: parsing "1.5": invalid syntax)"},
      {"0x", R"(strconv.ParseInt: parsing "0x": invalid syntax)"},
      {"08", R"(strconv.ParseInt: parsing "08": invalid syntax)"},
      {"0b2", R"(strconv.ParseInt: parsing "0b2": invalid syntax)"},
      {"_1", R"(strconv.ParseInt: parsing "_1": invalid syntax)"},
      {"1_", R"(strconv.ParseInt: parsing "1_": invalid syntax)"},
      {"1__2", R"(strconv.ParseInt: parsing "1__2": invalid syntax)"},
      {"0x\n", R"(strconv.ParseInt: parsing "0x\n": invalid syntax)"},
      {"2147483648", R"(strconv.ParseInt: parsing "2147483648": value out of range)"},
      {"-2147483649", R"(strconv.ParseInt: parsing "-2147483649": value out of range)"},
      {"0x1_0000_0000", R"(strconv.ParseInt: parsing "0x1_0000_0000": value out of range)"},
      {"99999999999999999999x",
       R"(strconv.ParseInt: parsing "99999999999999999999x": value out of range)"},
  };
  for (const auto& c : cases) {
    const Result<std::int32_t> got = ParseInt32(c.in);
    ASSERT_FALSE(got.ok()) << c.in;
    // The whole message is compared, so any change to the prefix, the quoting or the reason breaks
    // these cases.
    EXPECT_EQ(got.error().text(), c.want);
  }
}

// Matching is exact and case-sensitive: only the listed spellings pass, so tRUE and the empty
// string fail.
TEST(ParseBoolTest, AcceptsTheUsualSpellingsOnly) {
  for (const char* t : {"1", "t", "T", "TRUE", "true", "True"}) {
    const Result<bool> got = ParseBool(t);
    ASSERT_TRUE(got.ok()) << t;
    EXPECT_TRUE(*got) << t;
  }
  for (const char* f : {"0", "f", "F", "FALSE", "false", "False"}) {
    const Result<bool> got = ParseBool(f);
    ASSERT_TRUE(got.ok()) << f;
    EXPECT_FALSE(*got) << f;
  }
  for (const char* bad : {"", "yes", "tRUE", "x"}) {
    EXPECT_FALSE(ParseBool(bad).ok()) << bad;
  }
  EXPECT_EQ(ParseBool("x").error().text(), R"(strconv.ParseBool: parsing "x": invalid syntax)");
}

}  // namespace
}  // namespace nimbo::text
