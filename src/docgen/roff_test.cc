/*
 * Runs each input through both RoffText and RoffCode; the expected columns differ only for
 * hyphens, which RoffCode turns into "\-".
 */
#include "docgen/roff.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbo::docgen {
namespace {

TEST(RoffTest, EscapesWhatRoffWouldReadAsMarkup) {
  // In the invalid case "\xc3 " is a two-byte lead followed by a space, giving "?" then the space,
  // and the overlong "\xe0\x80\x80" yields three "?" because each rejected byte is consumed alone.
  // "\x1b" is dropped but the "[1m" after it stays.
  const struct {
    const char* name;
    std::string in;
    std::string text;  // RoffText
    std::string code;  // RoffCode
  } cases[] = {
      {"plain", "Lists deployments.", "Lists deployments.", "Lists deployments."},
      {"hyphens", "--page-size 3-32", "--page-size 3-32", "\\-\\-page\\-size 3\\-32"},
      {"backslash", "C:\\dir \\fB", "C:\\edir \\efB", "C:\\edir \\efB"},
      {"leading dot", ".hidden file", "\\&.hidden file", "\\&.hidden file"},
      {"leading quote", "'quoted' it", "\\&'quoted' it", "\\&'quoted' it"},
      {"dot after a line break", "one\n.two\n'three", "one\n\\&.two\n\\&'three",
       "one\n\\&.two\n\\&'three"},
      {"dot inside a line", "a. b 'c'", "a. b 'c'", "a. b 'c'"},
      {"non-ASCII", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80",
       "caf\\[u00E9] \\[u2014] \\[u1F600]", "caf\\[u00E9] \\[u2014] \\[u1F600]"},
      {"invalid UTF-8", "a\xff b\xc3 \xe0\x80\x80", "a? b? ???", "a? b? ???"},
      {"control characters", "a\x01\x1b[1mb\x7f\tc", "a[1mb\tc", "a[1mb\tc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoffText(c.in), c.text) << c.name;
    EXPECT_EQ(RoffCode(c.in), c.code) << c.name;
  }
}

}  // namespace
}  // namespace nimbo::docgen
