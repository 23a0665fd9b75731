#include "text/display_width.h"

#include <gtest/gtest.h>

namespace nimbo::text {
namespace {

TEST(DisplayColumnsTest, CountsWhatATerminalShows) {
  const struct {
    const char* text;
    std::size_t columns;
  } cases[] = {
      {"", 0},
      {"operations/7", 12},
      {"caf\u00e9", 4},     // precomposed
      {"cafe\u0301", 4},    // a combining accent takes no column of its own
      {"\u6f22\u5b57", 4},  // ideographs are wide
      {"\uac00", 2},        // a Hangul syllable
      {"\uff21", 2},        // a full-width Latin letter
      {"\U0001F642", 2},    // an emoji
      {"a\u200db", 2},      // a zero-width joiner
      {"\u2764\ufe0f", 2},  // a symbol with its emoji selector: never counted short
      {"\u2026", 1},        // the ellipsis of a cut
      {"\xff\xfe", 2},      // bad bytes show as one replacement character each
      {"\\x1b[2J", 7},      // an escaped control character is plain text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayColumns(c.text), c.columns) << c.text;
  }
}

TEST(CutToColumnsTest, CutsWholeCharactersAndMarksTheCut) {
  const struct {
    const char* text;
    std::size_t columns;
    const char* cut;
  } cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdef", 10, "abcdef"},
      {"abcdef", 5, "abcd\u2026"},
      {"abcdef", 1, "\u2026"},
      {"abcdef", 0, ""},
      {"", 0, ""},
      // A wide character that would cross the edge goes whole.
      {"ab\u6f22\u5b57", 4, "ab\u2026"},
      {"ab\u6f22\u5b57", 5, "ab\u6f22\u2026"},
      // A combining mark stays with its letter.
      {"e\u0301e\u0301e\u0301", 2, "e\u0301\u2026"},
      // Bad bytes are kept as they are, each one column.
      {"\xff\xff\xff", 2, "\xff\u2026"},
  };
  for (const auto& c : cases) {
    const std::string cut = CutToColumns(c.text, c.columns);
    EXPECT_EQ(cut, c.cut) << c.text << " in " << c.columns;
    EXPECT_LE(DisplayColumns(cut), c.columns) << c.text << " in " << c.columns;
  }
}

}  // namespace
}  // namespace nimbo::text
