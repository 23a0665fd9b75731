/*
 * Builds expected terminal text by wrapping lines in ANSI colour escape sequences. It also masks
 * JSON entry times with a regular expression so that outputs can be compared exactly.
 */
#include "e2e/expected_text.h"

#include <regex>

namespace nimbo::testing {
namespace {

std::string Coloured(const char* colour, const std::string& text) {
  // For example, Red("x") gives "\x1b[91mx\x1b[0m\n": the colour is reset before the line break.
  return std::string("\x1b[") + colour + "m" + text + "\x1b[0m\n";
}

}  // namespace

std::string Red(const std::string& text) { return Coloured("91", text); }
std::string Yellow(const std::string& text) { return Coloured("33", text); }
std::string White(const std::string& text) { return Coloured("37", text); }

std::string MaskTimestamps(const std::string& text) {
  // Static, so the pattern is compiled once and reused across calls.
  static const std::regex kTimestamp(
      R"("timestamp":"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z")");
  return std::regex_replace(text, kTimestamp, R"("timestamp":"T")");
}

}  // namespace nimbo::testing
