/*
 * Parses signed 32-bit integers and booleans from text, with error texts that name
 * strconv.ParseInt or strconv.ParseBool and show the input through Quote. ParseInt32 strips one
 * sign, ParseMagnitude reads the base prefix and digits into a 64-bit magnitude capped at 32 bits,
 * and the sign then decides the allowed range. UnderscoresOk runs only after every digit was read
 * and an underscore was seen.
 */
#include "text/int_parse.h"

#include "text/ascii.h"
#include "text/go_quote.h"

namespace nimbo::text {
namespace {

// Underscores may stand only between digits, or between a base prefix and a digit.
bool UnderscoresOk(std::string_view s) {
  // A small state machine over the class of the previous character; an underscore is legal only
  // right after state 0.
  char saw = '^';  // ^ start, 0 digit or prefix, _ underscore, ! anything else
  std::size_t i = 0;
  bool hex = false;
  // The prefix counts as a digit, so 0x_1F passes; without a letter prefix the leading 0 is an
  // ordinary digit, so 0_17 passes too.
  if (s.size() >= 2 && s[0] == '0' &&
      (AsciiToLower(s[1]) == 'b' || AsciiToLower(s[1]) == 'o' || AsciiToLower(s[1]) == 'x')) {
    i = 2;
    saw = '0';
    hex = AsciiToLower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if ((c >= '0' && c <= '9') || (hex && AsciiToLower(c) >= 'a' && AsciiToLower(c) <= 'f')) {
      saw = '0';
      continue;
    }
    if (c == '_') {
      if (saw != '0') return false;
      saw = '_';
      continue;
    }
    if (saw == '_') return false;
    saw = '!';
  }
  // A trailing underscore, as in 1_, fails here.
  return saw != '_';
}

enum class Outcome { kOk, kSyntax, kRange };

// The magnitude of an unsigned number with an optional base prefix, at most 32 bits wide.
Outcome ParseMagnitude(std::string_view s, std::uint64_t* n) {
  if (s.empty()) return Outcome::kSyntax;
  const std::string_view digits_with_prefix = s;
  int base = 10;
  // A letter prefix needs a third character, so 0x alone takes the bare-zero octal branch, where
  // its x, digit value 33, then fails the base test.
  if (s[0] == '0') {
    if (s.size() >= 3 && AsciiToLower(s[1]) == 'b') {
      base = 2;
      s.remove_prefix(2);
    } else if (s.size() >= 3 && AsciiToLower(s[1]) == 'o') {
      base = 8;
      s.remove_prefix(2);
    } else if (s.size() >= 3 && AsciiToLower(s[1]) == 'x') {
      base = 16;
      s.remove_prefix(2);
    } else {
      base = 8;
      s.remove_prefix(1);
    }
  }
  constexpr std::uint64_t kMax = 0xFFFF'FFFF;
  bool underscores = false;
  *n = 0;
  for (const char c : s) {
    int d = 0;
    if (c == '_') {
      underscores = true;
      continue;
    }
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (AsciiToLower(c) >= 'a' && AsciiToLower(c) <= 'z') {
      d = AsciiToLower(c) - 'a' + 10;
    } else {
      return Outcome::kSyntax;
    }
    if (d >= base) return Outcome::kSyntax;
    *n = *n * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    // Checking after every digit keeps n at most 0xFFFFFFFF before the next multiply, so the
    // 64-bit product cannot overflow; it also means 99999999999999999999x reports a range error
    // before its x is reached.
    if (*n > kMax) return Outcome::kRange;
  }
  if (underscores && !UnderscoresOk(digits_with_prefix)) return Outcome::kSyntax;
  return Outcome::kOk;
}

}  // namespace

Result<std::int32_t> ParseInt32(std::string_view s) {
  auto fail = [&](const char* why) {
    return Error::New("strconv.ParseInt: parsing " + Quote(s) + ": " + why);
  };
  std::string_view digits = s;
  bool neg = false;
  if (digits.starts_with('+') || digits.starts_with('-')) {
    neg = digits.starts_with('-');
    digits.remove_prefix(1);
  }
  std::uint64_t magnitude = 0;
  const Outcome outcome = ParseMagnitude(digits, &magnitude);
  if (outcome == Outcome::kSyntax) return fail("invalid syntax");
  // A positive magnitude must stay below 2^31 while a negative one may equal it: -2147483648 is
  // accepted, 2147483648 is not.
  constexpr std::uint64_t kCutoff = std::uint64_t{1} << 31;
  if (outcome == Outcome::kRange || (!neg && magnitude >= kCutoff) ||
      (neg && magnitude > kCutoff)) {
    return fail("value out of range");
  }
  // Negating in 64 bits keeps -2^31 exact before the narrowing cast.
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(neg ? -value : value);
}

Result<bool> ParseBool(std::string_view s) {
  for (const std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (s == t) return true;
  }
  for (const std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (s == f) return false;
  }
  return Error::New("strconv.ParseBool: parsing " + Quote(s) + ": invalid syntax");
}

}  // namespace nimbo::text
