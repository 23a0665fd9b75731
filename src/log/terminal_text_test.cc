/*
 * Checks EscapeControlCharacters against a table of inputs and expected outputs, naming each case
 * so that a failure says which one broke.
 */
#include "log/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbo::log {
namespace {

TEST(EscapeControlCharacters, ShowsControlCharactersAsEscapesAndKeepsTheRest) {
  // Raw strings hold the escapes as backslash text, so R"(a\x0db\x07)" is the escaped form, while
  // "a\rb\a" holds the real control bytes.
  const struct {
    const char* name;
    std::string text;
    std::string want;
  } cases[] = {
      {"plain text", "Deployment \"a_b\" not found: 100% done",
       "Deployment \"a_b\" not found: 100% done"},
      {"newline and tab kept", "line one\n\tline two", "line one\n\tline two"},
      {"backslash kept", R"(C:\path\x1b)", R"(C:\path\x1b)"},
      {"escape sequence", "bad\x1b[2Jthing", R"(bad\x1b[2Jthing)"},
      {"carriage return and bell", "a\rb\a", R"(a\x0db\x07)"},
      {"crlf line breaks", "<html>\r\n</html>\r\n", "<html>\n</html>\n"},
      {"lone carriage returns around a crlf", "a\r\r\n\rb\r", "a\\x0d\n\\x0db\\x0d"},
      {"lf cr is no line break", "a\n\rb", "a\n\\x0db"},
      {"nul", std::string("a\0b", 3), R"(a\x00b)"},
      {"del", "a\x7f", R"(a\x7f)"},
      {"c1 control sequence introducer",
       "a\xc2\x9b"
       "2J",
       R"(a\u009b2J)"},
      {"c1 range ends", "\xc2\x80\xc2\x9f", R"(\u0080\u009f)"},
      {"printable latin-1 kept", "caf\xc3\xa9 \xc2\xa0\xc2\xa9", "caf\xc3\xa9 \xc2\xa0\xc2\xa9"},
      {"lone lead byte kept", "a\xc2", "a\xc2"},
      {"lone continuation byte kept", "a\x9b", "a\x9b"},
      {"empty", "", ""},
  };
  // The case name is streamed into the expectation, so it appears only in a failing case's
  // message.
  for (const auto& c : cases) EXPECT_EQ(EscapeControlCharacters(c.text), c.want) << c.name;
}

}  // namespace
}  // namespace nimbo::log
