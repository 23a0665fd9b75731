/*
 * Pins the tool's JSON encoding down with table-driven cases: number formatting, string escaping
 * under the default and kRequired modes, byte-sorted compact output, and the indented layout with
 * its empty-object and terminal-escape rules. Each case pairs an input with the exact expected
 * text, so a change to any rule declared in json_writer.h shows up as a literal mismatch here.
 */
#include "text/json_writer.h"

#include <gtest/gtest.h>

namespace nimbo::text {
namespace {

// The cases sit on both sides of each threshold: 1e20 and 1e-6 stay decimal while 1e21 and 1e-7
// switch to exponents, and the largest and smallest positive doubles check the two ends of the
// range.
TEST(FormatJsonNumber, WritesShortestFormWithExponentOnlyForVeryLargeOrSmallMagnitudes) {
  const struct {
    double value;
    const char* want;
  } cases[] = {
      {0, "0"},
      {4, "4"},
      {1.0, "1"},
      {-5, "-5"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {123456789.125, "123456789.125"},
      {1e20, "100000000000000000000"},
      {12345678901234567890.0, "12345678901234567000"},  // shortest digits, then zeros
      {1e21, "1e+21"},
      {-1.5e21, "-1.5e+21"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1e-6, "0.000001"},
      {-0.000001234, "-0.000001234"},
      {1e-7, "1e-7"},
      {1.5e-10, "1.5e-10"},
      {5e-324, "5e-324"},
  };
  for (const auto& c : cases) {
    // Streaming c.want into the message names the failing case, since a loop otherwise reports
    // only the shared line.
    EXPECT_EQ(FormatJsonNumber(c.value), c.want) << c.want;
  }
}

// By default also the characters that matter in a page or a script, and bytes that are no UTF-8;
// with kRequired only what JSON itself requires, every other byte copied.
TEST(EscapeJsonString, EscapesSpecialsHtmlCharactersAndInvalidUtf8) {
  // Each input is checked under two modes: want is the default kScripts result and required is the
  // kRequired one, where < > &, U+2028, U+2029 and bad bytes pass through unchanged.
  const struct {
    std::string text;
    const char* want;
    std::string required;
  } cases[] = {
      {"plain", R"("plain")", R"("plain")"},
      {"", R"("")", R"("")"},
      {"say \"hi\" \\ now", R"("say \"hi\" \\ now")", R"("say \"hi\" \\ now")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")", R"("a\nb\rc\td")"},
      {std::string("\x00\x01\x08\x0c\x1f", 5), R"("\u0000\u0001\u0008\u000c\u001f")",
       R"("\u0000\u0001\u0008\u000c\u001f")"},
      {"<a href='x'>&</a>", R"("\u003ca href='x'\u003e\u0026\u003c/a\u003e")",
       R"("<a href='x'>&</a>")"},
      {"\x7f", "\"\x7f\"", "\"\x7f\""},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"",
       "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"("\u2028|\u2029")", "\"\xE2\x80\xA8|\xE2\x80\xA9\""},
      {"a\xFFz", R"("a\ufffdz")", "\"a\xFFz\""},
      {"\xE2\x82", R"("\ufffd\ufffd")", "\"\xE2\x82\""},                // truncated sequence
      {"\xC0\xAF", R"("\ufffd\ufffd")", "\"\xC0\xAF\""},                // overlong form
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")", "\"\xED\xA0\x80\""},  // surrogate half
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")",
       "\"\xF4\x90\x80\x80\""},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeJsonString(c.text), c.want) << c.want;
    // The kRequired column shows that invalid bytes such as FF are copied raw rather than
    // replaced.
    EXPECT_EQ(EscapeJsonString(c.text, JsonEscapes::kRequired), c.required) << c.want;
  }
}

TEST(WriteJson, SortsKeysByBytesAtEveryLevelAndReencodesNumbers) {
  // nlohmann::json keeps its keys sorted, so the expected text shows byte order ("B" before "_"
  // before "a") and re-encoded numbers: 2.50 as 2.5, 1.0 as 1, -0.0000001 as -1e-7.
  const auto value = nlohmann::json::parse(R"({
    "status": "STOPPED", "b": {"z": 1.0, "a": [3, 2.50, {"y": null, "x": true}]},
    "caf\u00e9": false, "_": 100, "B": "<", "a": -0.0000001, "big": 1e21, "empty": {}, "none": []
  })");
  // The non-ASCII key is valid UTF-8 and so is written raw, and the nested empty object and array
  // stay compact.
  EXPECT_EQ(WriteJson(value),
            R"({"B":"\u003c","_":100,"a":-1e-7,"b":{"a":[3,2.5,{"x":true,"y":null}],"z":1},)"
            R"("big":1e+21,"café":false,"empty":{},"none":[],"status":"STOPPED"})");
}

TEST(WriteIndentedJson, IndentsByTwoBlanksAndKeepsMemberOrder) {
  // ordered_json keeps insertion order, which is why "deployments" precedes "alpha" in the
  // expected text, and its members keep their order too.
  const auto value = nlohmann::ordered_json::parse(R"({
    "deployments": [{"id": "i", "projectName": "p", "count": 2.0, "tags": [], "meta": {}}],
    "alpha": "<b>"
  })");
  EXPECT_EQ(WriteIndentedJson(value),
            "{\n"
            "  \"deployments\": [\n"
            "    {\n"
            "      \"id\": \"i\",\n"
            "      \"projectName\": \"p\",\n"
            "      \"count\": 2,\n"
            "      \"tags\": [],\n"
            "      \"meta\": {\n"
            "\n"
            "      }\n"
            "    }\n"
            "  ],\n"
            "  \"alpha\": \"\\u003cb\\u003e\"\n"
            "}");
}

TEST(WriteIndentedJson, WritesEmptyObjectsOverThreeLinesAndEmptyArraysAndScalarsInline) {
  EXPECT_EQ(WriteIndentedJson(nlohmann::ordered_json::object()), "{\n\n}");
  // Empty objects nested in arrays get the blank middle line with the closing brace at their own
  // depth.
  EXPECT_EQ(WriteIndentedJson(nlohmann::ordered_json::parse(R"([{}, [{}]])")),
            "[\n"
            "  {\n"
            "\n"
            "  },\n"
            "  [\n"
            "    {\n"
            "\n"
            "    }\n"
            "  ]\n"
            "]");
  EXPECT_EQ(WriteIndentedJson(nlohmann::ordered_json::array()), "[]");
  // A scalar at the top level is written inline, with no line breaks.
  EXPECT_EQ(WriteIndentedJson(nlohmann::ordered_json("x")), "\"x\"");
}

// The indented form is read on terminals: DEL and the C1 controls are escaped there, in keys
// too, as JSON escapes. The compact form keeps them as they are.
TEST(WriteIndentedJson, EscapesDelAndC1ControlsWhereTheCompactFormKeepsThem) {
  // Each text serves as both key and value, so the expectations prove that keys are escaped as
  // well.
  const struct {
    std::string text;
    std::string indented;
  } cases[] = {
      {"a\x7f", R"("a\u007f")"},
      {"\xc2\x80|\xc2\x85|\xc2\x9b[2J|\xc2\x9f", R"("\u0080|\u0085|\u009b[2J|\u009f")"},
      {"\xc2\xa0\xc2\xa9 caf\xc3\xa9", "\"\xc2\xa0\xc2\xa9 caf\xc3\xa9\""},  // printable, kept
      {"\x1b\r", R"("\u001b\r")"},
  };
  for (const auto& c : cases) {
    nlohmann::ordered_json value;
    value[c.text] = c.text;
    EXPECT_EQ(WriteIndentedJson(value), "{\n  " + c.indented + ": " + c.indented + "\n}")
        << c.indented;
    // The compact form is compared against the default EscapeJsonString, which leaves DEL and the
    // C1 controls raw.
    EXPECT_EQ(WriteJson(value),
              "{" + EscapeJsonString(c.text) + ":" + EscapeJsonString(c.text) + "}")
        << c.indented;
  }
  // A direct check that the default escaping copies DEL and U+0085 unchanged.
  EXPECT_EQ(EscapeJsonString("\x7f\xc2\x85"), "\"\x7f\xc2\x85\"");
}

}  // namespace
}  // namespace nimbo::text
