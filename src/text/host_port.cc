#include "text/host_port.h"

#include <cstddef>

namespace nimbo::text {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Decimal digits only, with a value from `min` to `max`.
bool IsNumberIn(std::string_view s, unsigned min, unsigned max) {
  if (s.empty() || s.size() > 5) return false;
  unsigned value = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= min && value <= max;
}

bool IsIpv4(std::string_view s) {
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = s.find('.');
    if ((part < 3) == (dot == std::string_view::npos)) return false;
    const std::string_view octet = s.substr(0, dot);
    if (octet.size() > 3 || !IsNumberIn(octet, 0, 255)) return false;
    s = part < 3 ? s.substr(dot + 1) : std::string_view();
  }
  return true;
}

// Eight groups of one to four hex digits separated by colons, the last two of which may be an
// IPv4 address; "::" once stands for one or more groups of zeros.
bool IsIpv6(std::string_view s) {
  const std::size_t gap = s.find("::");
  if (gap != std::string_view::npos && s.find("::", gap + 1) != std::string_view::npos) {
    return false;
  }
  // The groups on one side of the gap; false when malformed.
  const auto count_groups = [](std::string_view side, bool may_end_in_ipv4, int* groups) {
    *groups = 0;
    if (side.empty()) return true;
    while (true) {
      const std::size_t colon = side.find(':');
      const std::string_view group = side.substr(0, colon);
      if (colon == std::string_view::npos && may_end_in_ipv4 &&
          group.find('.') != std::string_view::npos) {
        *groups += 2;
        return IsIpv4(group);
      }
      if (group.empty() || group.size() > 4) return false;
      for (char c : group) {
        if (!IsHexDigit(c)) return false;
      }
      ++*groups;
      if (colon == std::string_view::npos) return true;
      side.remove_prefix(colon + 1);
    }
  };
  int before = 0;
  int after = 0;
  if (gap == std::string_view::npos) return count_groups(s, true, &before) && before == 8;
  return count_groups(s.substr(0, gap), false, &before) &&
         count_groups(s.substr(gap + 2), true, &after) && before + after <= 7;
}

// Labels of letters, digits, hyphens and underscores, separated by single dots, none starting
// or ending with a hyphen; a final dot is allowed. A name of digits and dots alone would read
// as an IPv4 address and must be one.
bool IsHostName(std::string_view s) {
  if (!s.empty() && s.back() == '.') s.remove_suffix(1);
  if (s.empty() || s.size() > 253) return false;
  bool only_digits = true;
  std::size_t label = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.') {
      if (label == 0 || label > 63 || s[i - 1] == '-' || s[i - label] == '-') return false;
      label = 0;
      continue;
    }
    const char c = s[i];
    if (!IsAlnum(c) && c != '-' && c != '_') return false;
    only_digits = only_digits && IsDigit(c);
    ++label;
  }
  return !only_digits;
}

}  // namespace

std::optional<HostPort> ParseHostPort(std::string_view endpoint) {
  const std::size_t colon = endpoint.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = endpoint.substr(0, colon);
  const std::string_view port = endpoint.substr(colon + 1);
  if (!IsNumberIn(port, 1, 65535)) return std::nullopt;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    if (!IsIpv6(host)) return std::nullopt;
  } else if (!IsIpv4(host) && !IsHostName(host)) {
    return std::nullopt;
  }
  return HostPort{std::string(host), std::string(port)};
}

}  // namespace nimbo::text
