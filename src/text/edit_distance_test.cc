/*
 * Checks EditDistance against a table of string pairs, including empty strings, both argument
 * orders and small edits inside one word.
 */
#include "text/edit_distance.h"

#include <gtest/gtest.h>

namespace nimbo::text {
namespace {

TEST(EditDistanceTest, CountsSingleByteEdits) {
  struct Case {
    std::string_view a;
    std::string_view b;
    std::size_t want;
  };
  // Swapped neighbours such as versoin cost two substitutions, and kitten to sitting needs two
  // substitutions and one insertion.
  const Case cases[] = {
      {"", "", 0},
      {"", "abc", 3},
      {"abc", "", 3},
      {"version", "version", 0},
      {"versoin", "version", 2},
      {"verison", "version", 2},
      {"vrsion", "version", 1},
      {"kitten", "sitting", 3},
      {"alpha", "version", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(EditDistance(c.a, c.b), c.want) << c.a << " " << c.b;
}

}  // namespace
}  // namespace nimbo::text
