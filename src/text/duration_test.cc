/*
 * Tables of inputs for ParseDuration with the values or exact error texts they must give, expected
 * FormatDuration texts, and a round trip through both, with the int64 limits as edge cases.
 */
#include "text/duration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace nimbo::text {
namespace {

using std::chrono::nanoseconds;

// Nanoseconds per unit, the same factors as UnitNanos.
constexpr std::int64_t kUs = 1'000;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSec = 1'000'000'000;
constexpr std::int64_t kMin = 60 * kSec;
constexpr std::int64_t kHour = 60 * kMin;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

TEST(ParseDurationTest, ReadsValidDurations) {
  struct Case {
    std::string in;
    std::int64_t want;
  };
  // Fraction digits beyond 63 bits are skipped rather than rounded. 2^53 + 1 nanoseconds checks
  // that the integer part never passes through a double. Both int64 limits are reached in ns, in
  // fractional us and as a sum of several units.
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+0", 0},
      {"5s", 5 * kSec},
      {"-5s", -5 * kSec},
      {"+5s", 5 * kSec},
      {"0s", 0},
      {"5.6s", 5 * kSec + 600 * kMs},
      {"5.s", 5 * kSec},
      {".5s", 500 * kMs},
      {"100.00100s", 100 * kSec + 1 * kMs},
      {"10ns", 10},
      {"11us", 11 * kUs},
      {"12\xC2\xB5s", 12 * kUs},  // micro sign
      {"12\xCE\xBCs", 12 * kUs},  // Greek mu
      {"13ms", 13 * kMs},
      {"15m", 15 * kMin},
      {"16h", 16 * kHour},
      {"3h30m", 3 * kHour + 30 * kMin},
      {"10.5s4m", 4 * kMin + 10 * kSec + 500 * kMs},
      {"-2m3.4s", -(2 * kMin + 3 * kSec + 400 * kMs)},
      {"1h2m3s4ms5us6ns", kHour + 2 * kMin + 3 * kSec + 4 * kMs + 5 * kUs + 6},
      {"0.3333333333333333333h", 20 * kMin},
      {"0.830103483285477580700h", 49 * kMin + 48 * kSec + 372539827},
      {"9007199254740993ns", (std::int64_t{1} << 53) + 1},
      {"9223372036854775807ns", kMax},
      {"9223372036854775.807us", kMax},
      {"9223372036s854ms775us807ns", kMax},
      {"-9223372036854775808ns", kMin64},
      {"-9223372036854775.808us", kMin64},
  };
  for (const auto& c : cases) {
    const Result<nanoseconds> got = ParseDuration(c.in);
    // ASSERT stops at the first failing case, since the check below reads the value.
    ASSERT_TRUE(got.ok()) << c.in << ": " << got.error().text();
    EXPECT_EQ(got->count(), c.want) << c.in;
  }
}

TEST(ParseDurationTest, ReportsErrorsWithQuotedInput) {
  struct Case {
    std::string in;
    std::string want;
  };
  // Errors quote the whole input, with non-ASCII and control bytes as \xNN and with quote and
  // backslash escaped. Overflow in the digits, in unit scaling or past the positive limit always
  // reports "invalid duration".
  const Case cases[] = {
      {"", R"(time: invalid duration "")"},
      {"abc", R"(time: invalid duration "abc")"},
      {"-", R"(time: invalid duration "-")"},
      {"s", R"(time: invalid duration "s")"},
      {".", R"(time: invalid duration ".")"},
      {"-.", R"(time: invalid duration "-.")"},
      {".s", R"(time: invalid duration ".s")"},
      {"1", R"(time: missing unit in duration "1")"},
      {"00", R"(time: missing unit in duration "00")"},
      {"1.5", R"(time: missing unit in duration "1.5")"},
      {"1x", R"(time: unknown unit "x" in duration "1x")"},
      {"1d2h", R"(time: unknown unit "d" in duration "1d2h")"},
      {"1\xC2\xB5x", R"(time: unknown unit "\xc2\xb5x" in duration "1\xc2\xb5x")"},
      {"\x85\x85", R"(time: invalid duration "\x85\x85")"},
      {"hello \xff"
       "ff \"w\"",
       R"(time: invalid duration "hello \xffff \"w\"")"},
      {"9223372036854775808ns", R"(time: invalid duration "9223372036854775808ns")"},
      {"-9223372036854775809ns", R"(time: invalid duration "-9223372036854775809ns")"},
      {"9223372036854775.808us", R"(time: invalid duration "9223372036854775.808us")"},
      {"3000000h", R"(time: invalid duration "3000000h")"},
      {"99999999999999999999s", R"(time: invalid duration "99999999999999999999s")"},
  };
  for (const auto& c : cases) {
    const Result<nanoseconds> got = ParseDuration(c.in);
    ASSERT_FALSE(got.ok()) << c.in;
    EXPECT_EQ(got.error().text(), c.want);
  }
}

TEST(FormatDurationTest, UsesLargestUnitsWithoutZeroFractions) {
  struct Case {
    std::int64_t in;
    std::string want;
  };
  // Below a second a single unit with a fraction is used. From a second on, h, m and s appear with
  // zeros kept between them. kMax and kMin64 differ only in the last digit and the sign.
  const Case cases[] = {
      {0, "0s"},
      {1, "1ns"},
      {1100, "1.1\xC2\xB5s"},
      {2200 * kUs, "2.2ms"},
      {300 * kMs, "300ms"},
      {1500 * kMs, "1.5s"},
      {10 * kSec, "10s"},
      {90 * kSec, "1m30s"},
      {4 * kMin + 5 * kSec + 1 * kMs, "4m5.001s"},
      {kHour, "1h0m0s"},
      {8 * kMin + 1, "8m0.000000001s"},
      {-5 * kSec, "-5s"},
      {-1, "-1ns"},
      {kMax, "2562047h47m16.854775807s"},
      {kMin64, "-2562047h47m16.854775808s"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(nanoseconds(c.in)), c.want) << c.in;
}

TEST(FormatDurationTest, RoundTripsThroughParse) {
  // 1100 * kUs formats as 1.1ms. The two limits check that the longest texts read back exactly.
  for (const std::int64_t v : {std::int64_t{1}, 1100 * kUs, 4 * kMin + 5 * kSec, kMax, kMin64}) {
    const Result<nanoseconds> got = ParseDuration(FormatDuration(nanoseconds(v)));
    ASSERT_TRUE(got.ok()) << v << ": " << got.error().text();
    EXPECT_EQ(*got, nanoseconds(v)) << v;
  }
}

}  // namespace
}  // namespace nimbo::text
