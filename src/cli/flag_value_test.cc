/*
 * Exercises each value kind directly, without a flag set: what Set stores, how String writes it
 * back, the Type word, and the raw parse errors that the flag set later wraps with the flag's
 * name.
 */
#include "cli/flag_value.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace nimbo::cli {
namespace {

using namespace std::chrono_literals;

TEST(FlagValueTest, ScalarKindsReadAndWriteText) {
  bool b = false;
  BoolValue bool_value(&b);
  // T is accepted as true, while yes is rejected with an invalid-syntax error.
  EXPECT_FALSE(bool_value.Set("T"));
  EXPECT_TRUE(b);
  EXPECT_EQ(bool_value.String(), "true");
  EXPECT_EQ(bool_value.Type(), "bool");
  EXPECT_EQ(bool_value.Set("yes").text(), R"(strconv.ParseBool: parsing "yes": invalid syntax)");

  std::string s;
  StringValue string_value(&s);
  EXPECT_FALSE(string_value.Set(""));
  EXPECT_EQ(string_value.Type(), "string");
  EXPECT_FALSE(string_value.Set("a b"));
  EXPECT_EQ(string_value.String(), "a b");

  std::int32_t i = 0;
  Int32Value int_value(&i);
  // Hex input is accepted, and String writes the stored number back in decimal.
  EXPECT_FALSE(int_value.Set("0x10"));
  EXPECT_EQ(i, 16);
  EXPECT_EQ(int_value.String(), "16");
  EXPECT_EQ(int_value.Type(), "int32");
  EXPECT_EQ(int_value.Set("abc").text(), R"(strconv.ParseInt: parsing "abc": invalid syntax)");

  std::chrono::nanoseconds d{};
  DurationValue duration_value(&d);
  EXPECT_FALSE(duration_value.Set("1m30s"));
  EXPECT_EQ(d, 90s);
  EXPECT_EQ(duration_value.String(), "1m30s");
  EXPECT_EQ(duration_value.Type(), "duration");
  EXPECT_EQ(duration_value.Set("10").text(), R"(time: missing unit in duration "10")");
}

TEST(FlagValueTest, ListReplacesItsDefaultOnceThenAppends) {
  std::vector<std::string> list = {"default"};
  StringSliceValue value(&list);
  EXPECT_EQ(value.String(), "[default]");
  EXPECT_EQ(value.Type(), "stringSlice");

  EXPECT_FALSE(value.Set("a,b"));
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(value.Set("c"));
  // Neither the empty record nor the failed Set below adds anything; the field holding a comma and
  // a leading space is quoted again by String.
  EXPECT_FALSE(value.Set(""));
  EXPECT_FALSE(value.Set(R"(" d,e")"));
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c", " d,e"}));
  EXPECT_EQ(value.String(), R"([a,b,c," d,e"])");

  // A bare quote inside an unquoted field fails, and the four items stay in place.
  EXPECT_EQ(value.Set(R"(x"y)").text(),
            R"(parse error on line 1, column 2: bare " in non-quoted-field)");
  EXPECT_EQ(list.size(), 4u);
}

}  // namespace
}  // namespace nimbo::cli
