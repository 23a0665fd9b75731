#include "cli/flag_value.h"

#include "text/csv_line.h"
#include "text/duration.h"
#include "text/int_parse.h"

namespace nimbo::cli {

Error BoolValue::Set(std::string_view text) {
  std::string error;
  const std::optional<bool> v = text::ParseBool(text, &error);
  if (!v) return Error::New(std::move(error));
  *target_ = *v;
  return {};
}

std::string BoolValue::String() const { return *target_ ? "true" : "false"; }

Error StringValue::Set(std::string_view text) {
  *target_ = std::string(text);
  return {};
}

Error Int32Value::Set(std::string_view text) {
  std::string error;
  const std::optional<std::int32_t> v = text::ParseInt32(text, &error);
  if (!v) return Error::New(std::move(error));
  *target_ = *v;
  return {};
}

std::string Int32Value::String() const { return std::to_string(*target_); }

Error DurationValue::Set(std::string_view text) {
  std::string error;
  const std::optional<std::chrono::nanoseconds> v = text::ParseDuration(text, &error);
  if (!v) return Error::New(std::move(error));
  *target_ = *v;
  return {};
}

std::string DurationValue::String() const { return text::FormatDuration(*target_); }

Error StringSliceValue::Set(std::string_view text) {
  std::string error;
  std::optional<std::vector<std::string>> v = text::ReadCsvLine(text, &error);
  if (!v) return Error::New(std::move(error));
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
