#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace nimbo::cli {

// The value behind a flag: reads the command-line text into caller storage and writes it back
// as text. Type() names the kind; the flag listing shows it as the value word.
class FlagValue {
 public:
  virtual ~FlagValue() = default;
  virtual Error Set(std::string_view text) = 0;
  virtual std::string String() const = 0;
  virtual std::string Type() const = 0;
};

class BoolValue final : public FlagValue {
 public:
  explicit BoolValue(bool* target) : target_(target) {}
  Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "bool"; }

 private:
  bool* target_;
};

class StringValue final : public FlagValue {
 public:
  explicit StringValue(std::string* target) : target_(target) {}
  Error Set(std::string_view text) override;
  std::string String() const override { return *target_; }
  std::string Type() const override { return "string"; }

 private:
  std::string* target_;
};

class Int32Value final : public FlagValue {
 public:
  explicit Int32Value(std::int32_t* target) : target_(target) {}
  Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "int32"; }

 private:
  std::int32_t* target_;
};

class DurationValue final : public FlagValue {
 public:
  explicit DurationValue(std::chrono::nanoseconds* target) : target_(target) {}
  Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "duration"; }

 private:
  std::chrono::nanoseconds* target_;
};

// Each occurrence reads one CSV record; the first replaces the default, later ones append.
class StringSliceValue final : public FlagValue {
 public:
  explicit StringSliceValue(std::vector<std::string>* target) : target_(target) {}
  Error Set(std::string_view text) override;
  std::string String() const override;  // "[a,b]"
  std::string Type() const override { return "stringSlice"; }

 private:
  std::vector<std::string>* target_;
  bool changed_ = false;
};

}  // namespace nimbo::cli
