/*
 * Compiles the validator annotations on a message type's fields into an ordered list of checks,
 * caches that list per type, and runs it against a message through reflection. Nested message
 * fields make Run call itself on each set sub-message. The first failure stops everything and
 * climbs back out, each level adding its field's member name, so the path grows innermost first
 * and Validate reverses it.
 */
#include "schema/validate.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "schema/names.h"
#include "validator/validator.pb.h"

namespace nimbo::schema {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// One check of one field, compiled from the field's rule annotation.
struct Check {
  // Compile adds a field's checks in the order of these kinds, and Run stops at the first one that
  // fails.
  enum class Kind { kPattern, kGreaterThan, kLessThan, kExists, kNested };
  Kind kind;
  const FieldDescriptor* field;
  // The field's MemberName, computed once at compile time and pushed onto the failure path.
  std::string member;
  // Set only for kPattern; it is shared so copies of a Check use one compiled RE2.
  std::shared_ptr<const RE2> pattern;
  int64_t bound = 0;
};

// A failed check: the member names from the failing field outwards, and the rule's text.
struct Failure {
  std::vector<std::string> path;
  std::string text;
};

// Enum, bool and floating-point fields do not count as integers here, so int bounds on them add no
// check.
bool IsInteger(const FieldDescriptor& field) {
  switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_INT64:
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_UINT64:
      return true;
    default:
      return false;
  }
}

// The well-known types carry no rules of ours.
bool HasOwnRules(const Descriptor& type) { return type.file()->package() != "google.protobuf"; }

// Descriptor fields come in declaration order; sorting by number makes a field numbered 1 run
// before one numbered 2 wherever either is declared.
std::vector<Check> Compile(const Descriptor& type) {
  std::vector<const FieldDescriptor*> fields;
  for (int i = 0; i < type.field_count(); ++i) fields.push_back(type.field(i));
  std::sort(fields.begin(), fields.end(),
            [](const auto* a, const auto* b) { return a->number() < b->number(); });

  std::vector<Check> checks;
  for (const FieldDescriptor* field : fields) {
    // A field without the annotation gets the default rule (empty regex, no bounds, msg_exists
    // false), so at most the nested check is added for it.
    const validator::FieldValidator& rule = field->options().GetExtension(validator::field);
    auto add = [&](Check::Kind kind) -> Check& {
      return checks.emplace_back(Check{kind, field, MemberName(*field), nullptr, 0});
    };
    if (!rule.regex().empty() && field->cpp_type() == FieldDescriptor::CPPTYPE_STRING) {
      RE2::Options options;
      // Compile errors in a pattern are not logged; a test checks that each annotated pattern
      // compiles.
      options.set_log_errors(false);
      add(Check::Kind::kPattern).pattern = std::make_shared<const RE2>(rule.regex(), options);
    }
    if (IsInteger(*field)) {
      if (rule.has_int_gt()) add(Check::Kind::kGreaterThan).bound = rule.int_gt();
      if (rule.has_int_lt()) add(Check::Kind::kLessThan).bound = rule.int_lt();
    }
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    // Presence is only checked on singular message fields.
    if (rule.msg_exists() && !field->is_repeated()) add(Check::Kind::kExists);
    // Every sub-message outside google.protobuf gets a nested check even if its type has no rules.
    // For a type with no annotated or nested fields, that run finds an empty list.
    if (HasOwnRules(*field->message_type())) add(Check::Kind::kNested);
  }
  return checks;
}

// Compiled checks per message type, made on first use and kept for the process.
const std::vector<Check>& ChecksOf(const Descriptor& type) {
  static std::shared_mutex mutex;
  static std::unordered_map<const Descriptor*, std::unique_ptr<const std::vector<Check>>> cache;
  {
    std::shared_lock lock(mutex);
    if (auto it = cache.find(&type); it != cache.end()) return *it->second;
  }
  // Compiling happens outside the lock, so two threads may compile one type at once. try_emplace
  // keeps the entry that landed first, so every caller gets the same vector. Each vector sits
  // behind a unique_ptr, so returned references survive a rehash.
  auto compiled = std::make_unique<const std::vector<Check>>(Compile(type));
  std::unique_lock lock(mutex);
  return *cache.try_emplace(&type, std::move(compiled)).first->second;
}

// The number of values a check looks at: each element of a repeated field, else the one value.
int ValueCount(const Message& message, const Reflection& reflection, const FieldDescriptor& f) {
  // An unset singular field still counts once and reads as its default, so an unset string is
  // matched as "" and an unset integer as 0.
  return f.is_repeated() ? reflection.FieldSize(message, &f) : 1;
}

std::string StringAt(const Message& message, const Reflection& reflection, const FieldDescriptor& f,
                     int index) {
  return f.is_repeated() ? reflection.GetRepeatedString(message, &f, index)
                         : reflection.GetString(message, &f);
}

// Signed types widen to int64_t and unsigned ones to uint64_t, so std::cmp_greater and
// std::cmp_less compare them with the int64_t bound without sign errors. For example, a uint64 of
// 2^64-1 stays greater than a bound of -1.
std::variant<int64_t, uint64_t> IntegerAt(const Message& message, const Reflection& reflection,
                                          const FieldDescriptor& f, int index) {
  const bool repeated = f.is_repeated();
  switch (f.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return repeated ? reflection.GetRepeatedInt32(message, &f, index)
                      : reflection.GetInt32(message, &f);
    case FieldDescriptor::CPPTYPE_INT64:
      return repeated ? reflection.GetRepeatedInt64(message, &f, index)
                      : reflection.GetInt64(message, &f);
    case FieldDescriptor::CPPTYPE_UINT32:
      return uint64_t{repeated ? reflection.GetRepeatedUInt32(message, &f, index)
                               : reflection.GetUInt32(message, &f)};
    default:
      return repeated ? reflection.GetRepeatedUInt64(message, &f, index)
                      : reflection.GetUInt64(message, &f);
  }
}

std::optional<Failure> Run(const Message& message);

std::optional<Failure> Run(const Check& check, const Message& message,
                           const Reflection& reflection) {
  const FieldDescriptor& f = *check.field;
  switch (check.kind) {
    case Check::Kind::kPattern:
      for (int i = 0, n = ValueCount(message, reflection, f); i < n; ++i) {
        // Search semantics: the pattern's own ^ and $ anchor it to the whole text.
        std::string value = StringAt(message, reflection, f, i);
        if (!RE2::PartialMatch(value, *check.pattern)) {
          return Failure{{},
                         fmt::format("value '{}' must be a string conforming to regex \"{}\"",
                                     value, check.pattern->pattern())};
        }
      }
      return std::nullopt;
    case Check::Kind::kGreaterThan:
    case Check::Kind::kLessThan:
      for (int i = 0, n = ValueCount(message, reflection, f); i < n; ++i) {
        // Bounds are strict: with int_gt -1, a value of 0 passes and -1 fails.
        const bool greater = check.kind == Check::Kind::kGreaterThan;
        std::optional<Failure> failure;
        std::visit(
            [&](auto value) {
              if (greater ? std::cmp_greater(value, check.bound)
                          : std::cmp_less(value, check.bound)) {
                return;
              }
              failure = Failure{{},
                                fmt::format("value '{}' must be {} than '{}'", value,
                                            greater ? "greater" : "less", check.bound)};
            },
            IntegerAt(message, reflection, f, i));
        // The first failing element ends the check; its index is not recorded in the path.
        if (failure) return failure;
      }
      return std::nullopt;
    case Check::Kind::kExists:
      if (reflection.HasField(message, &f)) return std::nullopt;
      return Failure{{}, "message must exist"};
    case Check::Kind::kNested:
      if (!f.is_repeated()) {
        if (!reflection.HasField(message, &f)) return std::nullopt;
        // The inner failure already carries the inner member names; the caller's loop appends this
        // field's name after them.
        return Run(reflection.GetMessage(message, &f));
      }
      for (int i = 0, n = reflection.FieldSize(message, &f); i < n; ++i) {
        if (auto failure = Run(reflection.GetRepeatedMessage(message, &f, i))) return failure;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Failure> Run(const Message& message) {
  const Reflection& reflection = *message.GetReflection();
  for (const Check& check : ChecksOf(*message.GetDescriptor())) {
    if (auto failure = Run(check, message, reflection)) {
      failure->path.push_back(check.member);
      return failure;
    }
  }
  return std::nullopt;
}

}  // namespace

Error Validate(const Message& message) {
  std::optional<Failure> failure = Run(message);
  if (!failure) return {};
  // Reversed to read outermost first, e.g. Deployment.WorkerConnectionCapacities.MaxCapacity.
  std::reverse(failure->path.begin(), failure->path.end());
  return Error::Format("invalid field {}: {}", fmt::join(failure->path, "."), failure->text);
}

}  // namespace nimbo::schema
