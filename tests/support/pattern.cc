/*
 * Matches a whole string with RE2, where `.` also matches newlines.
 */
#include "support/pattern.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

namespace nimbo::testing {

bool FullyMatchesPattern(std::string_view text, const std::string& pattern) {
  RE2::Options options;
  options.set_dot_nl(true);
  const RE2 re(pattern, options);
  // A bad pattern fails the test and matches nothing.
  EXPECT_TRUE(re.ok()) << "bad pattern " << pattern << ": " << re.error();
  return re.ok() && RE2::FullMatch(text, re);
}

}  // namespace nimbo::testing
