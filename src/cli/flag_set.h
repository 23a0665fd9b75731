#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "cli/flag.h"

namespace nimbo::cli {

// A visible flag as listings show it.
struct FlagUsage {
  std::string shorthand;  // without "-"; empty when none is listed
  std::string name;       // without "--"
  // What follows the name: the value word and the value taken without one, such as
  // " string" or "[=\"all\"]"; empty for a switch.
  std::string value;
  // The usage text with the default and any deprecation notice appended.
  std::string usage;
};

// A set of flags and the parser of a command line against them.
//
// Names pass through the set's normalisation function whenever a flag is added or looked up,
// so with a function that maps "_" to "-" both spellings name the same flag. Listings and
// VisitAll go by name in ascending byte order.
class FlagSet {
 public:
  using NormalizeFunc = std::function<std::string(std::string_view name)>;

  explicit FlagSet(std::string name = {});

  // Define a flag bound to *target, which receives the default at once. The shorthand is
  // one ASCII character or empty. Defining a name or shorthand twice is a programming error
  // and ends the process.
  Flag* BoolVar(bool* target, std::string_view name, std::string_view shorthand, bool value,
                std::string_view usage);
  Flag* StringVar(std::string* target, std::string_view name, std::string_view shorthand,
                  std::string_view value, std::string_view usage);
  Flag* Int32Var(std::int32_t* target, std::string_view name, std::string_view shorthand,
                 std::int32_t value, std::string_view usage);
  Flag* DurationVar(std::chrono::nanoseconds* target, std::string_view name,
                    std::string_view shorthand, std::chrono::nanoseconds value,
                    std::string_view usage);
  Flag* StringSliceVar(std::vector<std::string>* target, std::string_view name,
                       std::string_view shorthand, std::vector<std::string> value,
                       std::string_view usage);
  // A flag of any kind; its current value becomes the default text.
  Flag* Var(std::unique_ptr<FlagValue> value, std::string_view name, std::string_view shorthand,
            std::string_view usage);

  // Adds an existing flag object (renaming it to its normalised name).
  void AddFlag(std::shared_ptr<Flag> flag);
  // Adds every flag of `other` whose name this set does not know yet.
  void AddFlagSet(const FlagSet& other);

  Flag* Lookup(std::string_view name) const;
  Flag* ShorthandLookup(std::string_view shorthand) const;

  // Sets the flag from text and marks it changed. A bad value gives
  // `invalid argument "<text>" for "-s, --name" flag: <reason>`.
  Error Set(std::string_view name, std::string_view value);

  // Typed reads of the current value; errors: `flag accessed but not defined: <name>`,
  // `trying to get <type> value of flag of type <type>`.
  Result<bool> GetBool(std::string_view name) const;
  Result<std::string> GetString(std::string_view name) const;
  Result<std::int32_t> GetInt32(std::string_view name) const;
  Result<std::chrono::nanoseconds> GetDuration(std::string_view name) const;
  Result<std::vector<std::string>> GetStringSlice(std::string_view name) const;

  Error MarkHidden(std::string_view name);
  // Hides the flag and prints the notice whenever it is used.
  Error MarkDeprecated(std::string_view name, std::string_view notice);
  // Leaves the shorthand out of listings and prints the notice whenever it is used.
  Error MarkShorthandDeprecated(std::string_view name, std::string_view notice);
  Error SetAnnotation(std::string_view name, std::string_view key, std::vector<std::string> values);

  // Every flag, hidden ones included, in ascending order of name.
  void VisitAll(const std::function<void(Flag&)>& fn) const;
  bool HasFlags() const { return !formal_.empty(); }
  // Whether a flag that is not hidden exists.
  bool HasAvailableFlags() const;

  // Installs the normalisation function and renames the flags already in the set.
  void SetNormalizeFunc(NormalizeFunc fn);
  const NormalizeFunc& normalize_func() const { return normalize_; }

  // Where deprecation notices go; the process's standard error unless set.
  void SetOutput(std::ostream* out) { output_ = out; }
  std::ostream& Output() const;

  // Parses flags out of `args`: "--name=value", "--name value", "--name" for flags with a
  // no-option default, "-abc" shorthand groups, "-fvalue", "-f=value", "-f value"; arguments
  // that are not flags are collected in Args(), and "--" ends the flags. Stops at the first
  // bad flag and returns its error, leaving the flags before it set.
  Error Parse(const std::vector<std::string>& args);
  const std::vector<std::string>& Args() const { return args_; }

  // The visible flags in ascending order of name.
  std::vector<FlagUsage> UsageEntries() const;
  // The standard listing: one line per visible flag, usage texts aligned in one column.
  std::string FlagUsages() const;

 private:
  using Arg = std::vector<std::string>::const_iterator;

  Flag* Define(std::unique_ptr<FlagValue> value, std::string_view name, std::string_view shorthand,
               std::string_view usage);
  std::string Normalize(std::string_view name) const;
  Error ParseLong(const std::string& arg, Arg* next, Arg end);
  Error ParseShort(const std::string& arg, Arg* next, Arg end);
  Error ParseOneShort(std::string_view* shorthands, Arg* next, Arg end);
  // The flag `name` when its value is of `type`.
  Result<const Flag*> TypedLookup(std::string_view name, std::string_view type) const;
  [[noreturn]] void Fatal(const std::string& message) const;

  std::string name_;
  std::map<std::string, std::shared_ptr<Flag>, std::less<>> formal_;
  std::map<char, Flag*> shorthands_;
  NormalizeFunc normalize_;
  std::ostream* output_ = nullptr;
  std::vector<std::string> args_;
};

}  // namespace nimbo::cli
