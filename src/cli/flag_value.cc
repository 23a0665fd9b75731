/*
 * Implements the value kinds. Each Set parses the text with the parser for its kind and writes the
 * caller's variable only on success, returning the parser's error unchanged, so a failed Set
 * leaves the variable as it was. The list kind reads one CSV record per call.
 */
#include "cli/flag_value.h"

#include "text/csv_line.h"
#include "text/duration.h"
#include "text/int_parse.h"

namespace nimbo::cli {

Error BoolValue::Set(std::string_view text) {
  const Result<bool> v = text::ParseBool(text);
  if (!v.ok()) return v.error();
  *target_ = *v;
  return {};
}

std::string BoolValue::String() const { return *target_ ? "true" : "false"; }

Error StringValue::Set(std::string_view text) {
  *target_ = std::string(text);
  return {};
}

Error Int32Value::Set(std::string_view text) {
  const Result<std::int32_t> v = text::ParseInt32(text);
  if (!v.ok()) return v.error();
  *target_ = *v;
  return {};
}

std::string Int32Value::String() const { return std::to_string(*target_); }

Error DurationValue::Set(std::string_view text) {
  const Result<std::chrono::nanoseconds> v = text::ParseDuration(text);
  if (!v.ok()) return v.error();
  *target_ = *v;
  return {};
}

std::string DurationValue::String() const { return text::FormatDuration(*target_); }

Error StringSliceValue::Set(std::string_view text) {
  Result<std::vector<std::string>> v = text::ReadCsvLine(text);
  if (!v.ok()) return v.error();
  // changed_ is set only after a record has parsed, so a rejected first value still lets the next
  // one replace the default.
  if (changed_) {
    target_->insert(target_->end(), v->begin(), v->end());
  } else {
    *target_ = std::move(*v);
  }
  changed_ = true;
  return {};
}

std::string StringSliceValue::String() const { return "[" + text::WriteCsvLine(*target_) + "]"; }

}  // namespace nimbo::cli
