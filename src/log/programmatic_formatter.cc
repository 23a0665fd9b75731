/*
 * Builds one JSON-mode log line from an Entry. The message is either parsed as a JSON object or
 * wrapped as {"msg": ...}. It is then placed between the escaped level name and a UTC timestamp
 * cut to whole seconds.
 */
#include "log/programmatic_formatter.h"

#include <fmt/format.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "text/json_writer.h"

namespace nimbo::log {
namespace {

std::string Rfc3339Utc(std::chrono::system_clock::time_point time) {
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buf[32];
  std::strftime(buf, sizeof(buf), "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}

// The parser's explanation without its "[json.exception.…] " tag.
std::string ParseErrorText(const nlohmann::json::exception& e) {
  const std::string_view what = e.what();
  const size_t tag_end = what.find("] ");
  return std::string(tag_end == std::string_view::npos ? what : what.substr(tag_end + 2));
}

}  // namespace

Result<std::string> FormatProgrammatic(const Entry& entry) {
  nlohmann::json content = nlohmann::json::object();
  if (entry.is_json) {
    try {
      content = nlohmann::json::parse(entry.message);
    } catch (const nlohmann::json::exception& e) {
      return Error::Format("failed to unmarshal JSON, {}", ParseErrorText(e));
    }
    // Parsing also succeeds for arrays, strings and other scalars, so this check turns them into
    // errors naming the parsed type, for example "cannot unmarshal array into an object".
    if (!content.is_object()) {
      return Error::Format("failed to unmarshal JSON, cannot unmarshal {} into an object",
                           content.type_name());
    }
  } else {
    content["msg"] = entry.message;
  }
  // The record keeps its own field order; only the content's keys are sorted.
  return fmt::format(R"({{"level":{},"content":{},"timestamp":{}}})"
                     "\n",
                     text::EscapeJsonString(LevelName(entry.level)), text::WriteJson(content),
                     text::EscapeJsonString(Rfc3339Utc(entry.time)));
}

}  // namespace nimbo::log
