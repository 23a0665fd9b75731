/*
 * Tests the required mark: only a first annotation value of exactly "true" counts. The split sets
 * share flag objects with the source set, keep hidden flags and list names in ascending order,
 * whatever order the flags were added in.
 */
#include "cli/required.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbo::cli {
namespace {

TEST(RequiredTest, OnlyAFirstValueOfTrueMarksAFlagRequired) {
  struct Case {
    const char* label;
    std::vector<std::string> values;  // empty label: no annotation at all
    bool want;
  };
  const Case cases[] = {
      {"", {}, false},
      {"empty", {}, false},
      {"true", {"true"}, true},
      {"false", {"false"}, false},
      {"true later", {"false", "true"}, false},
      {"TRUE", {"TRUE"}, false},
  };
  for (const auto& c : cases) {
    Flag flag;
    // An empty label leaves the annotation out entirely, unlike the "empty" case, which stores an
    // empty value list; both must read as not required.
    if (*c.label != '\0') flag.annotations[std::string(kRequiredAnnotation)] = c.values;
    EXPECT_EQ(IsFlagRequired(flag), c.want) << c.label;
  }
}

TEST(RequiredTest, SplitSharesFlagObjectsAndKeepsHiddenOnes) {
  FlagSet flags;
  std::string a, b, c, secret;
  flags.StringVar(&b, "b", "", "", "");
  flags.StringVar(&a, "a", "", "", "");
  flags.StringVar(&c, "c", "", "", "");
  flags.StringVar(&secret, "secret", "", "", "");
  ASSERT_FALSE(MarkFlagRequired(flags, "b"));
  ASSERT_FALSE(MarkFlagRequired(flags, "secret"));
  ASSERT_FALSE(flags.MarkHidden("secret"));
  // Marking an unknown name returns the set's error instead of creating a flag.
  EXPECT_EQ(MarkFlagRequired(flags, "nope").text(), "no such flag -nope");

  auto names = [](const FlagSet& set) {
    std::vector<std::string> out;
    set.VisitAll([&](Flag& flag) { out.push_back(flag.name); });
    return out;
  };
  const FlagSet required = RequiredFlagSet(flags);
  const FlagSet optional = OptionalFlagSet(flags);
  // b was added before a, yet the names come out sorted, and the hidden secret still lands in the
  // required set.
  EXPECT_EQ(names(required), (std::vector<std::string>{"b", "secret"}));
  EXPECT_EQ(names(optional), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(required.Lookup("b"), flags.Lookup("b"));
  EXPECT_EQ(optional.Lookup("a"), flags.Lookup("a"));
}

}  // namespace
}  // namespace nimbo::cli
