/*
 * Tables of inputs for ReadCsvLine, each with the fields or the exact error text it must give.
 * Checks of which fields WriteCsvLine quotes, plus a round trip back through ReadCsvLine.
 */
#include "text/csv_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbo::text {
namespace {

using Fields = std::vector<std::string>;

TEST(ReadCsvLineTest, ReadsTheFirstRecord) {
  struct Case {
    std::string in;
    Fields want;
  };
  // Blanks and surrounding spaces are kept and only the first record is read. Leading blank lines
  // are skipped and CRLF breaks are folded, even inside quotes. Bytes are taken as they are, bad
  // UTF-8 included.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {" a , b ", {" a ", " b "}},
      {",", {"", ""}},
      {"a,,b", {"a", "", "b"}},
      {R"("a,b",c)", {"a,b", "c"}},
      {R"("say ""hi""")", {R"(say "hi")"}},
      {R"("")", {""}},
      {R"("a",)", {"a", ""}},
      {"a,b\nc,d", {"a", "b"}},
      {"\n\r\na,b", {"a", "b"}},
      {"a,b\r\n", {"a", "b"}},
      {"a\r", {"a"}},
      {"a\rb", {"a\rb"}},
      {"\"a\nb\",c", {"a\nb", "c"}},
      {"\"a\r\nb\"", {"a\nb"}},
      {"caf\xC3\xA9,\xFF", {"caf\xC3\xA9", "\xFF"}},
  };
  for (const auto& c : cases) {
    const Result<Fields> got = ReadCsvLine(c.in);
    ASSERT_TRUE(got.ok()) << c.in << ": " << got.error().text();
    EXPECT_EQ(*got, c.want) << c.in;
  }
}

TEST(ReadCsvLineTest, ReportsQuoteErrorsWithPosition) {
  struct Case {
    std::string in;
    std::string want;
  };
  // Columns count bytes from 1. A stray character after a closing quote fails at that quote, and
  // an unclosed quote fails just past the last byte read.
  const Case cases[] = {
      {R"(a"b)", R"(parse error on line 1, column 2: bare " in non-quoted-field)"},
      {R"(a,b")", R"(parse error on line 1, column 4: bare " in non-quoted-field)"},
      {R"(")", R"(parse error on line 1, column 2: extraneous or missing " in quoted-field)"},
      {R"("a)", R"(parse error on line 1, column 3: extraneous or missing " in quoted-field)"},
      {R"("a"b)", R"(parse error on line 1, column 3: extraneous or missing " in quoted-field)"},
      {R"(""")", R"(parse error on line 1, column 4: extraneous or missing " in quoted-field)"},
      {"\"a\nb",
       R"(record on line 1; parse error on line 2, column 2: extraneous or missing " in quoted-field)"},
      {"\n", "EOF"},
      {"\r\n\n", "EOF"},
  };
  for (const auto& c : cases) {
    const Result<Fields> got = ReadCsvLine(c.in);
    ASSERT_FALSE(got.ok()) << c.in;
    EXPECT_EQ(got.error().text(), c.want) << c.in;
  }
}

TEST(WriteCsvLineTest, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(WriteCsvLine({}), "");
  // A lone empty field writes as nothing, just like an empty list.
  EXPECT_EQ(WriteCsvLine({""}), "");
  EXPECT_EQ(WriteCsvLine({"a", "b"}), "a,b");
  EXPECT_EQ(WriteCsvLine({"a,b", R"(say "hi")", "x y"}), R"("a,b","say ""hi""",x y)");
  EXPECT_EQ(WriteCsvLine({" lead", "\xC2\xA0nbsp", "\\.", "a\nb"}),
            "\" lead\",\"\xC2\xA0nbsp\",\"\\.\",\"a\nb\"");
}

TEST(WriteCsvLineTest, ReadsBackWhatItWrites) {
  // The list holds one field for each quoting reason besides \., plus an empty and a plain field,
  // and it must come back unchanged.
  const Fields fields = {"a,b", R"(q"q)", " s", "", "l\nl", "plain"};
  const Result<Fields> got = ReadCsvLine(WriteCsvLine(fields));
  ASSERT_TRUE(got.ok()) << got.error().text();
  EXPECT_EQ(*got, fields);
}

}  // namespace
}  // namespace nimbo::text
