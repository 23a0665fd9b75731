#pragma once

#include <gmock/gmock.h>

#include <string>
#include <string_view>

namespace nimbo::testing {

// Whether the whole text matches the RE2 pattern, `.` matching line breaks too. GoogleTest's
// own regular expressions are POSIX ones on Linux and a much smaller dialect on Windows, so
// tests that run on both use this one.
bool FullyMatchesPattern(std::string_view text, const std::string& pattern);

MATCHER_P(MatchesPattern, pattern,
          std::string(negation ? "doesn't match" : "matches") + " the pattern " +
              ::testing::PrintToString(std::string(pattern))) {
  return FullyMatchesPattern(arg, pattern);
}

}  // namespace nimbo::testing
