/*
 * Defines, stores, parses and lists command-line flags. Each typed *Var writes the default into
 * its target and goes through Define and AddFlag. formal_ owns the shared Flag objects, keyed by
 * normalised name, and shorthands_ points into those same objects by letter. Parse splits
 * arguments into positional ones and flags, and sends long and short forms to ParseLong and
 * ParseOneShort. Both work out the value text and end in Set, which stores it, marks the flag
 * changed and prints any deprecation notice. The Get* reads parse the value back from its String()
 * text. UsageEntries and FlagUsages turn the visible flags into an aligned listing.
 */
#include "cli/flag_set.h"

#include <cstdlib>
#include <ostream>

#include "base/io.h"
#include "text/csv_line.h"
#include "text/duration.h"
#include "text/go_quote.h"
#include "text/int_parse.h"

namespace nimbo::cli {

FlagSet::FlagSet(std::string name) : name_(std::move(name)) {}

std::string FlagSet::Normalize(std::string_view name) const {
  // Without a function, names are used exactly as given.
  return normalize_ ? normalize_(name) : std::string(name);
}

// When no stream has been set, output goes to the process's standard error.
std::ostream& FlagSet::Output() const { return output_ ? *output_ : *Io::Process().err; }

void FlagSet::Fatal(const std::string& message) const {
  Output() << message << "\n";
  // The flush comes before the abort because std::abort does not flush streams, and the message
  // would otherwise be lost.
  Output().flush();
  std::abort();
}

Flag* FlagSet::Define(std::unique_ptr<FlagValue> value, std::string_view name,
                      std::string_view shorthand, std::string_view usage) {
  auto flag = std::make_shared<Flag>();
  flag->name = std::string(name);
  flag->shorthand = std::string(shorthand);
  flag->usage = std::string(usage);
  // The target already holds the default, so its text becomes def_value. For Var, this is whatever
  // the value holds when passed in.
  flag->def_value = value->String();
  // Only bools get a no-option default, so a bare "--json" sets true while other types need a
  // value.
  if (value->Type() == "bool") flag->no_opt_def_value = "true";
  flag->value = std::move(value);
  // The raw pointer is taken before the move; formal_ keeps the object alive.
  Flag* raw = flag.get();
  AddFlag(std::move(flag));
  return raw;
}

// The target is assigned before Define reads it back, so def_value matches the default given here.
// The same holds for the other typed *Var methods.
Flag* FlagSet::BoolVar(bool* target, std::string_view name, std::string_view shorthand, bool value,
                       std::string_view usage) {
  *target = value;
  return Define(std::make_unique<BoolValue>(target), name, shorthand, usage);
}

Flag* FlagSet::StringVar(std::string* target, std::string_view name, std::string_view shorthand,
                         std::string_view value, std::string_view usage) {
  *target = std::string(value);
  return Define(std::make_unique<StringValue>(target), name, shorthand, usage);
}

Flag* FlagSet::Int32Var(std::int32_t* target, std::string_view name, std::string_view shorthand,
                        std::int32_t value, std::string_view usage) {
  *target = value;
  return Define(std::make_unique<Int32Value>(target), name, shorthand, usage);
}

Flag* FlagSet::DurationVar(std::chrono::nanoseconds* target, std::string_view name,
                           std::string_view shorthand, std::chrono::nanoseconds value,
                           std::string_view usage) {
  *target = value;
  return Define(std::make_unique<DurationValue>(target), name, shorthand, usage);
}

Flag* FlagSet::StringSliceVar(std::vector<std::string>* target, std::string_view name,
                              std::string_view shorthand, std::vector<std::string> value,
                              std::string_view usage) {
  *target = std::move(value);
  return Define(std::make_unique<StringSliceValue>(target), name, shorthand, usage);
}

Flag* FlagSet::Var(std::unique_ptr<FlagValue> value, std::string_view name,
                   std::string_view shorthand, std::string_view usage) {
  return Define(std::move(value), name, shorthand, usage);
}

void FlagSet::AddFlag(std::shared_ptr<Flag> flag) {
  std::string normalized = Normalize(flag->name);
  // The duplicate check uses the normalised name. Under a function mapping "_" to "-", a second
  // "log_level" collides with "log-level".
  if (formal_.count(normalized) > 0) {
    Fatal((name_.empty() ? "" : name_ + " ") + "flag redefined: " + flag->name);
  }
  flag->name = normalized;
  Flag* raw = flag.get();
  formal_.emplace(std::move(normalized), std::move(flag));
  if (raw->shorthand.empty()) return;
  // The size is in bytes, so a multi-byte UTF-8 character is also rejected.
  if (raw->shorthand.size() > 1) {
    Fatal(text::Quote(raw->shorthand) + " shorthand is more than one ASCII character");
  }
  const char c = raw->shorthand[0];
  // Two flags with different names but the same shorthand letter end the process here.
  if (const auto used = shorthands_.find(c); used != shorthands_.end()) {
    Fatal("unable to redefine " + text::QuoteRune(static_cast<unsigned char>(c)) +
          " shorthand in " + text::Quote(name_) + " flagset: it's already used for " +
          text::Quote(used->second->name) + " flag");
  }
  // The pointer stays valid because formal_ owns the same object.
  shorthands_[c] = raw;
}

void FlagSet::AddFlagSet(const FlagSet& other) {
  for (const auto& [name, flag] : other.formal_) {
    // The shared_ptr is copied, so both sets hold one Flag object and see the same value and
    // changed state. A name already known keeps this set's own flag, but a different name whose
    // shorthand is taken still ends the process in AddFlag.
    if (Lookup(flag->name) == nullptr) AddFlag(flag);
  }
}

Flag* FlagSet::Lookup(std::string_view name) const {
  // The name is normalised before the search, so every accepted spelling finds the flag.
  const auto it = formal_.find(Normalize(name));
  return it == formal_.end() ? nullptr : it->second.get();
}

Flag* FlagSet::ShorthandLookup(std::string_view shorthand) const {
  // An empty shorthand finds nothing; one longer than a byte ends the process.
  if (shorthand.empty()) return nullptr;
  if (shorthand.size() > 1) {
    Fatal("can not look up shorthand which is more than one ASCII character: " +
          text::Quote(shorthand));
  }
  const auto it = shorthands_.find(shorthand[0]);
  return it == shorthands_.end() ? nullptr : it->second;
}

Error FlagSet::Set(std::string_view name, std::string_view value) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Error::Format("no such flag -{}", name);
  if (Error e = flag->value->Set(value)) {
    // The flag is shown as "-v, --view" when it has a shorthand that is not deprecated, otherwise
    // as "--view" alone.
    const std::string shown = !flag->shorthand.empty() && flag->shorthand_deprecated.empty()
                                  ? "-" + flag->shorthand + ", --" + flag->name
                                  : "--" + flag->name;
    return Error::Format("invalid argument {} for {} flag: {}", text::Quote(value),
                         text::Quote(shown), e.text());
  }
  // changed is set only after a successful Set, and the deprecation notice is printed only then.
  flag->changed = true;
  if (!flag->deprecated.empty()) {
    Output() << "Flag --" << flag->name << " has been deprecated, " << flag->deprecated << "\n";
  }
  return {};
}

Result<const Flag*> FlagSet::TypedLookup(std::string_view name, std::string_view type) const {
  const Flag* flag = Lookup(name);
  if (flag == nullptr) return Error::Format("flag accessed but not defined: {}", name);
  // The type is compared by its exact name, so "int32" does not match a flag whose value is
  // "int64".
  if (flag->value->Type() != type) {
    return Error::Format("trying to get {} value of flag of type {}", type, flag->value->Type());
  }
  return flag;
}

Result<bool> FlagSet::GetBool(std::string_view name) const {
  const Result<const Flag*> flag = TypedLookup(name, "bool");
  if (!flag.ok()) return flag.error();
  // Each getter parses the String() text back rather than reading the bound target.
  return text::ParseBool((*flag)->value->String());
}

Result<std::string> FlagSet::GetString(std::string_view name) const {
  const Result<const Flag*> flag = TypedLookup(name, "string");
  if (!flag.ok()) return flag.error();
  return (*flag)->value->String();
}

Result<std::int32_t> FlagSet::GetInt32(std::string_view name) const {
  const Result<const Flag*> flag = TypedLookup(name, "int32");
  if (!flag.ok()) return flag.error();
  return text::ParseInt32((*flag)->value->String());
}

Result<std::chrono::nanoseconds> FlagSet::GetDuration(std::string_view name) const {
  const Result<const Flag*> flag = TypedLookup(name, "duration");
  if (!flag.ok()) return flag.error();
  return text::ParseDuration((*flag)->value->String());
}

Result<std::vector<std::string>> FlagSet::GetStringSlice(std::string_view name) const {
  const Result<const Flag*> flag = TypedLookup(name, "stringSlice");
  if (!flag.ok()) return flag.error();
  // The value is read back from its text form "[a,b]".
  const std::string shown = (*flag)->value->String();
  // The first and last characters are dropped: "[a,b]" becomes "a,b", which is read as a CSV line.
  // "[]" gives an empty vector without calling the reader.
  const std::string_view inner = std::string_view(shown).substr(1, shown.size() - 2);
  if (inner.empty()) return std::vector<std::string>{};
  return text::ReadCsvLine(inner);
}

Error FlagSet::MarkHidden(std::string_view name) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Error::Format("flag {} does not exist", text::Quote(name));
  // A hidden flag still parses; only listings and HasAvailableFlags skip it.
  flag->hidden = true;
  return {};
}

Error FlagSet::MarkDeprecated(std::string_view name, std::string_view notice) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Error::Format("flag {} does not exist", text::Quote(name));
  // An empty notice is refused because the notice is what gets printed on use.
  if (notice.empty()) {
    return Error::Format("deprecated message for flag {} must be set", text::Quote(name));
  }
  flag->deprecated = std::string(notice);
  // A deprecated flag is also hidden from listings.
  flag->hidden = true;
  return {};
}

Error FlagSet::MarkShorthandDeprecated(std::string_view name, std::string_view notice) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Error::Format("flag {} does not exist", text::Quote(name));
  if (notice.empty()) {
    return Error::Format("shorthand deprecated message for flag {} must be set", text::Quote(name));
  }
  // The flag stays listed. UsageEntries omits its shorthand, and Set's error names only the long
  // form.
  flag->shorthand_deprecated = std::string(notice);
  return {};
}

Error FlagSet::SetAnnotation(std::string_view name, std::string_view key,
                             std::vector<std::string> values) {
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Error::Format("no such flag -{}", name);
  // A second call with the same key replaces the earlier values.
  flag->annotations[std::string(key)] = std::move(values);
  return {};
}

void FlagSet::VisitAll(const std::function<void(Flag&)>& fn) const {
  // formal_ is an ordered map, so flags are visited in ascending byte order of name.
  for (const auto& [name, flag] : formal_) fn(*flag);
}

bool FlagSet::HasAvailableFlags() const {
  for (const auto& [name, flag] : formal_) {
    if (!flag->hidden) return true;
  }
  return false;
}

void FlagSet::SetNormalizeFunc(NormalizeFunc fn) {
  normalize_ = std::move(fn);
  // The map is rebuilt because its keys are the old names. shorthands_ needs no change, since its
  // pointers refer to Flag objects that only change hands by shared_ptr.
  std::map<std::string, std::shared_ptr<Flag>, std::less<>> renamed;
  for (auto& [name, flag] : formal_) {
    flag->name = Normalize(flag->name);
    renamed.emplace(flag->name, std::move(flag));
  }
  formal_ = std::move(renamed);
}

Error FlagSet::Parse(const std::vector<std::string>& args) {
  // Positional arguments from an earlier parse are discarded.
  args_.clear();
  for (Arg it = args.begin(); it != args.end();) {
    const std::string& s = *it++;
    // A lone "-" and words not starting with "-" are positional, and parsing carries on, so flags
    // and arguments may be mixed.
    if (s.size() < 2 || s[0] != '-') {
      args_.push_back(s);
      continue;
    }
    if (s[1] == '-') {
      if (s.size() == 2) {  // "--" ends the flags
        // Everything after "--" is kept as positional text, even words that look like flags.
        args_.insert(args_.end(), it, args.end());
        break;
      }
      // The iterator is passed by pointer so that a flag taking the next argument also advances
      // this loop.
      if (Error e = ParseLong(s, &it, args.end())) return e;
    } else {
      if (Error e = ParseShort(s, &it, args.end())) return e;
    }
  }
  return {};
}

Error FlagSet::ParseLong(const std::string& arg, Arg* next, Arg end) {
  const std::string_view body = std::string_view(arg).substr(2);
  // "---x" and "--=x" are rejected rather than read as a name starting with "-" or an empty name.
  if (body.starts_with('-') || body.starts_with('=')) {
    return Error::Format("bad flag syntax: {}", arg);
  }
  const std::size_t eq = body.find('=');
  // For "--view=FULL" the name is "view" and the value is "FULL"; without "=", the whole body is
  // the name.
  const std::string_view name = body.substr(0, eq);
  Flag* flag = Lookup(name);
  if (flag == nullptr) return Error::Format("unknown flag: --{}", name);

  std::string value;
  if (eq != std::string_view::npos) {
    value = std::string(body.substr(eq + 1));
  } else if (!flag->no_opt_def_value.empty()) {
    value = flag->no_opt_def_value;
  } else if (*next != end) {
    // The next argument is taken as the value whatever it looks like, even if it starts with "-".
    value = **next;
    ++*next;
  } else {
    return Error::Format("flag needs an argument: {}", arg);
  }
  // The normalised name is passed so that Set finds the same flag again.
  return Set(flag->name, value);
}

Error FlagSet::ParseShort(const std::string& arg, Arg* next, Arg end) {
  std::string_view shorthands = std::string_view(arg).substr(1);
  while (!shorthands.empty()) {
    // Each call consumes at least one letter; a letter that takes the rest of the group as its
    // value empties it.
    if (Error e = ParseOneShort(&shorthands, next, end)) return e;
  }
  return {};
}

// Reads the flag of the first letter of `shorthands` and consumes what it used: the letter,
// the rest of the group as its value, or the next argument.
Error FlagSet::ParseOneShort(std::string_view* shorthands, Arg* next, Arg end) {
  const std::string_view group = *shorthands;
  // The group is never empty here, because ParseShort calls only while letters remain.
  const char c = group[0];
  shorthands->remove_prefix(1);
  const auto found = shorthands_.find(c);
  if (found == shorthands_.end()) {
    return Error::Format("unknown shorthand flag: {} in -{}",
                         text::QuoteRune(static_cast<unsigned char>(c)), group);
  }
  Flag* flag = found->second;

  std::string value;
  // "-v=FULL": group "v=FULL" has "=" second, so the value is "FULL" and the group is used up.
  if (group.size() > 2 && group[1] == '=') {
    value = std::string(group.substr(2));
    *shorthands = {};
  } else if (!flag->no_opt_def_value.empty()) {
    // A bool in a group takes "true" and consumes only its letter: "-jv FULL" sets j and then
    // reads v.
    value = flag->no_opt_def_value;
  } else if (group.size() > 1) {
    // "-vFULL" takes "FULL" as v's value and ends the group.
    value = std::string(group.substr(1));
    *shorthands = {};
  } else if (*next != end) {
    value = **next;
    ++*next;
  } else {
    return Error::Format("flag needs an argument: {} in -{}",
                         text::QuoteRune(static_cast<unsigned char>(c)), group);
  }
  if (!flag->shorthand_deprecated.empty()) {
    // The notice is printed before Set, so it also appears when the value is then rejected.
    Output() << "Flag shorthand -" << flag->shorthand << " has been deprecated, "
             << flag->shorthand_deprecated << "\n";
  }
  return Set(flag->name, value);
}

namespace {

// The value word of the listing: the first back-quoted text of the usage (the quotes are
// then dropped from the usage), else a short form of the type name.
std::string ValueWord(const Flag& flag, std::string* usage) {
  *usage = flag.usage;
  // For "The `NAME` of the deployment." the word is "NAME" and the usage becomes "The NAME of the
  // deployment.". The closing quote is erased first so that the opening index is still correct.
  if (const std::size_t open = usage->find('`'); open != std::string::npos) {
    if (const std::size_t close = usage->find('`', open + 1); close != std::string::npos) {
      std::string word = usage->substr(open + 1, close - open - 1);
      usage->erase(close, 1);
      usage->erase(open, 1);
      return word;
    }
  }
  // bool maps to an empty word, so a switch shows no value word. Types not listed keep their own
  // name, such as "string", "int32" or "duration".
  static const std::map<std::string, std::string, std::less<>> kShort = {
      {"bool", ""},           {"float64", "float"},       {"int64", "int"},
      {"uint64", "uint"},     {"stringSlice", "strings"}, {"intSlice", "ints"},
      {"uintSlice", "uints"}, {"boolSlice", "bools"}};
  std::string type = flag.value->Type();
  const auto it = kShort.find(type);
  return it == kShort.end() ? type : it->second;
}

bool DefaultIsZero(const Flag& flag) {
  const std::string type = flag.value->Type();
  const std::string& def = flag.def_value;
  // Known types compare the default text with their zero spelling. Other types are judged by their
  // current String() text instead.
  if (type == "bool") return def == "false";
  if (type == "duration") return def == "0" || def == "0s";
  if (type == "int32") return def == "0";
  if (type == "string") return def.empty();
  if (type == "stringSlice") return def == "[]";
  const std::string now = flag.value->String();
  return now == "false" || now == "<nil>" || now.empty() || now == "0";
}

}  // namespace

std::vector<FlagUsage> FlagSet::UsageEntries() const {
  std::vector<FlagUsage> entries;
  VisitAll([&](Flag& flag) {
    if (flag.hidden) return;
    FlagUsage entry;
    // A deprecated shorthand is omitted, so the line shows only --name.
    if (flag.shorthand_deprecated.empty()) entry.shorthand = flag.shorthand;
    entry.name = flag.name;
    const std::string word = ValueWord(flag, &entry.usage);
    if (!word.empty()) entry.value = " " + word;
    // A string shows the no-option default quoted, as [="all"]. A bool whose default is "true" is
    // a plain switch and shows nothing. Other cases show it bare, as [=1].
    if (!flag.no_opt_def_value.empty()) {
      const std::string type = flag.value->Type();
      if (type == "string") {
        entry.value += "[=\"" + flag.no_opt_def_value + "\"]";
      } else if (type != "bool" || flag.no_opt_def_value != "true") {
        entry.value += "[=" + flag.no_opt_def_value + "]";
      }
    }
    if (!DefaultIsZero(flag)) {
      // String defaults are quoted so that an empty or spaced value stays visible, as (default
      // "x"); other types show the text as stored.
      entry.usage += flag.value->Type() == "string"
                         ? " (default " + text::Quote(flag.def_value) + ")"
                         : " (default " + flag.def_value + ")";
    }
    if (!flag.deprecated.empty()) entry.usage += " (DEPRECATED: " + flag.deprecated + ")";
    entries.push_back(std::move(entry));
  });
  return entries;
}

std::string FlagSet::FlagUsages() const {
  struct Line {
    std::string left;
    std::string right;
  };
  std::vector<Line> lines;
  std::size_t max_left = 0;
  for (FlagUsage& entry : UsageEntries()) {
    Line line;
    // Six spaces line up "--" with where it falls after "  -x, ".
    line.left = !entry.shorthand.empty() ? "  -" + entry.shorthand + ", --" + entry.name
                                         : "      --" + entry.name;
    line.left += entry.value;
    max_left = std::max(max_left, line.left.size());
    line.right = std::move(entry.usage);
    lines.push_back(std::move(line));
  }

  std::string out;
  // Line breaks inside a usage text continue in the usage column.
  const std::string continuation = "\n" + std::string(max_left + 3, ' ');
  for (const Line& line : lines) {
    out += line.left;
    out.append(max_left - line.left.size() + 3, ' ');
    for (const char c : line.right) {
      if (c == '\n') {
        out += continuation;
      } else {
        out.push_back(c);
      }
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace nimbo::cli
