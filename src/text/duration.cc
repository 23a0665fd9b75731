/*
 * Parses and formats durations in the sign, number and unit notation of the header. ParseDuration
 * reads each number-unit part with LeadingInt and LeadingFraction and scales it by UnitNanos.
 * Every partial sum is kept as a uint64 magnitude no larger than 2^63, so int64's minimum stays
 * reachable. Errors quote the input through QuoteBytes. FormatDuration takes the magnitude the
 * same way and writes digits back to front with FormatFraction and FormatInt, reversing the text
 * once at the end.
 */
#include "text/duration.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "text/utf8.h"

namespace nimbo::text {
namespace {

// 2^63 is the magnitude of int64's minimum, and a positive result must stay one below it.
constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;

// Duration errors quote the input with every non-ASCII or control byte as \xNN.
std::string QuoteBytes(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  while (!s.empty()) {
    std::size_t width = 0;
    const char32_t r = DecodeRune(s, &width);
    // Anything that is not printable ASCII is written byte by byte as \xNN, whether it is a single
    // bad byte or a whole multi-byte character, so µ becomes \xc2\xb5.
    if (r >= 0x80 || r < ' ') {
      for (std::size_t j = 0; j < width; ++j) {
        const auto b = static_cast<unsigned char>(s[j]);
        out += "\\x";
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
      }
    } else {
      // Quote and backslash get a leading backslash, so the whole text reads as one quoted string.
      if (r == '"' || r == '\\') out.push_back('\\');
      out.push_back(static_cast<char>(r));
    }
    s.remove_prefix(width);
  }
  out.push_back('"');
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes leading digits; false on overflow past 2^63.
bool LeadingInt(std::string_view* s, std::uint64_t* x) {
  // Finding no digits is not an error: x stays 0 and s is unchanged, and the caller compares sizes
  // to tell.
  std::size_t i = 0;
  *x = 0;
  for (; i < s->size() && IsDigit((*s)[i]); ++i) {
    // Checking before the multiply keeps x * 10 within 64 bits. Exactly 2^63 passes here for the
    // negative minimum, and it is refused later for positive input.
    if (*x > kMaxMagnitude / 10) return false;
    *x = *x * 10 + static_cast<std::uint64_t>((*s)[i] - '0');
    if (*x > kMaxMagnitude) return false;
  }
  s->remove_prefix(i);
  return true;
}

// Consumes leading fraction digits; past the precision of 63 bits they are skipped.
void LeadingFraction(std::string_view* s, std::uint64_t* x, double* scale) {
  std::size_t i = 0;
  *x = 0;
  *scale = 1;
  bool overflow = false;
  for (; i < s->size() && IsDigit((*s)[i]); ++i) {
    // Digits past the precision are still consumed, so they are never mistaken for a unit, but
    // they change neither x nor scale.
    if (overflow) continue;
    if (*x > (kMaxMagnitude - 1) / 10) {
      overflow = true;
      continue;
    }
    const std::uint64_t y = *x * 10 + static_cast<std::uint64_t>((*s)[i] - '0');
    if (y > kMaxMagnitude) {
      overflow = true;
      continue;
    }
    *x = y;
    *scale *= 10;
  }
  s->remove_prefix(i);
}

// Gives nanoseconds per unit. The unit text must match a name exactly, so "d" or "S" is unknown.
std::optional<std::uint64_t> UnitNanos(std::string_view unit) {
  static constexpr std::pair<std::string_view, std::uint64_t> kUnits[] = {
      {"ns", 1},
      {"us", 1'000},
      {"\xC2\xB5s", 1'000},  // U+00B5 micro sign
      {"\xCE\xBCs", 1'000},  // U+03BC Greek small letter mu
      {"ms", 1'000'000},
      {"s", 1'000'000'000},
      {"m", 60'000'000'000},
      {"h", 3'600'000'000'000},
  };
  for (const auto& [name, nanos] : kUnits) {
    if (name == unit) return nanos;
  }
  return std::nullopt;
}

}  // namespace

Result<std::chrono::nanoseconds> ParseDuration(std::string_view orig) {
  auto invalid = [&] { return Error::New("time: invalid duration " + QuoteBytes(orig)); };
  std::string_view s = orig;
  bool neg = false;
  if (s.starts_with('-') || s.starts_with('+')) {
    neg = s.starts_with('-');
    s.remove_prefix(1);
  }
  // A bare 0, signed or not, is the only number allowed without a unit. "00" still needs one.
  if (s == "0") return std::chrono::nanoseconds(0);
  if (s.empty()) return invalid();

  std::uint64_t total = 0;
  while (!s.empty()) {
    // Each part must start with a digit or '.', which rejects a unit with no number, such as "s".
    if (!(s[0] == '.' || IsDigit(s[0]))) return invalid();
    std::uint64_t v = 0;
    const std::size_t before_int = s.size();
    if (!LeadingInt(&s, &v)) return invalid();
    // pre and post record whether digits were read before and after the point. So "5.s" and ".5s"
    // are valid, but "." alone is not.
    const bool pre = before_int != s.size();

    std::uint64_t f = 0;
    double scale = 1;
    bool post = false;
    if (s.starts_with('.')) {
      s.remove_prefix(1);
      const std::size_t before_frac = s.size();
      LeadingFraction(&s, &f, &scale);
      post = before_frac != s.size();
    }
    if (!pre && !post) return invalid();

    std::size_t i = 0;
    while (i < s.size() && s[i] != '.' && !IsDigit(s[i])) ++i;
    // The unit is everything up to the next digit or '.', where a new part such as the 30m of
    // 1h30m begins. An empty unit means the number ended the input, as in 1.5.
    if (i == 0) return Error::New("time: missing unit in duration " + QuoteBytes(orig));
    const std::string_view unit_text = s.substr(0, i);
    s.remove_prefix(i);
    const std::optional<std::uint64_t> unit = UnitNanos(unit_text);
    if (!unit) {
      return Error::New("time: unknown unit " + QuoteBytes(unit_text) + " in duration " +
                        QuoteBytes(orig));
    }
    // Dividing first keeps the product within 2^63 without overflowing. 3000000h needs 1.08e19 ns
    // and fails here.
    if (v > kMaxMagnitude / *unit) return invalid();
    v *= *unit;
    // For 9223372036854775.807us, v is 9223372036854775000 and f = 807 with scale 1000 adds 807 *
    // 1000 / 1000, giving 2^63 - 1. The double product is truncated toward zero.
    if (f > 0) {
      // Doubles keep fractions of an hour exact to the nanosecond.
      v +=
          static_cast<std::uint64_t>(static_cast<double>(f) * (static_cast<double>(*unit) / scale));
      if (v > kMaxMagnitude) return invalid();
    }
    total += v;
    // The running total is checked after each part, so 9223372036s854ms775us807ns may sum to
    // exactly the maximum.
    if (total > kMaxMagnitude) return invalid();
  }
  if (neg) {
    // -2^63 is representable; negate in unsigned arithmetic to reach it without overflow.
    return std::chrono::nanoseconds(static_cast<std::int64_t>(~total + 1));
  }
  // A positive magnitude may be at most 2^63 - 1, so 9223372036854775808ns is valid only with a
  // minus sign.
  if (total > kMaxMagnitude - 1) return invalid();
  return std::chrono::nanoseconds(static_cast<std::int64_t>(total));
}

namespace {

// Writes the last `prec` digits of v as a fraction, leaving out trailing zeros (and the
// point when all are zero), and returns v without them.
std::uint64_t FormatFraction(std::string* reversed, std::uint64_t v, int prec) {
  // print turns on at the first nonzero digit from the right, so trailing zeros are dropped. For
  // 1100 with prec 3, the digits 0, 0, 1 write "1" and then ".", and the function returns 1 for
  // FormatInt. Reversed, the text reads 1.1.
  bool print = false;
  for (int i = 0; i < prec; ++i) {
    const auto digit = static_cast<char>(v % 10);
    print = print || digit != 0;
    if (print) reversed->push_back(static_cast<char>('0' + digit));
    v /= 10;
  }
  if (print) reversed->push_back('.');
  return v;
}

void FormatInt(std::string* reversed, std::uint64_t v) {
  // The do-while makes zero still write one digit, as in the 0m of 1h0m0s.
  do {
    reversed->push_back(static_cast<char>('0' + v % 10));
    v /= 10;
  } while (v > 0);
}

}  // namespace

std::string FormatDuration(std::chrono::nanoseconds d) {
  const std::int64_t count = d.count();
  const bool neg = count < 0;
  std::uint64_t u = static_cast<std::uint64_t>(count);
  // Negating in unsigned arithmetic gives 2^63 for int64's minimum, which a signed negation could
  // not hold.
  if (neg) u = ~u + 1;
  if (u == 0) return "0s";

  // Built back to front, then reversed.
  std::string r;
  // Below a second a single unit is used, with 0, 3 or 6 fraction digits, so 2200000 ns is 2.2ms.
  if (u < 1'000'000'000) {
    int prec = 0;
    r += "s";
    if (u < 1'000) {
      r += "n";
    } else if (u < 1'000'000) {
      prec = 3;
      r += "\xB5\xC2";  // "µ", reversed
    } else {
      prec = 6;
      r += "m";
    }
    u = FormatFraction(&r, u, prec);
    FormatInt(&r, u);
  } else {
    // From one second up, seconds get a nine-digit fraction, followed by minutes and hours. A
    // lower unit is written even when it is zero once a higher one follows, so one hour prints as
    // 1h0m0s.
    r += "s";
    u = FormatFraction(&r, u, 9);
    FormatInt(&r, u % 60);
    u /= 60;
    if (u > 0) {
      r += "m";
      FormatInt(&r, u % 60);
      u /= 60;
      if (u > 0) {
        r += "h";
        FormatInt(&r, u);
      }
    }
  }
  if (neg) r += "-";
  return std::string(r.rbegin(), r.rend());
}

}  // namespace nimbo::text
