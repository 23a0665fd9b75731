/*
 * Builds a shell completion script from a command tree. CompletionScript first has Collect flatten
 * the tree, depth first with each parent before its children, into one CommandWords per command.
 * Each entry holds the listed subcommands, the visible flags with their shorthands, extra accepted
 * spellings and annotated values. The list and the root's name then go to the generator for the
 * chosen shell. The text helpers here (quoting, joining, identifier making, template filling and
 * case functions) are shared by those generators.
 */
#include "cli/completion.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/completion_detail.h"

namespace nimbo::cli {
namespace completion_detail {
namespace {

// A one-line description: the first line up to the end of its first sentence.
std::string Summary(std::string_view text) {
  // Cuts at the first newline and then after the first ". ", keeping the period. For example,
  // "Lists items. Use --all.\nMore" gives "Lists items.". A line with no ". " is kept whole.
  text = text.substr(0, text.find('\n'));
  const std::size_t end = text.find(". ");
  return std::string(end == std::string_view::npos ? text : text.substr(0, end + 1));
}

// A flag's usage marks its value word with back quotes, which the flag listing removes too.
std::string WithoutBackquotes(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '`') out += c;
  }
  return out;
}

// Pushes this command's entry before recursing, so tree[0] is the root and every parent precedes
// its subtree.
void Collect(Command& cmd, std::vector<CommandWords>* tree) {
  // Runs before the flags are visited, so the help flag is among them.
  cmd.InitDefaultHelpFlag();
  CommandWords entry{cmd.CommandPath(), {}, {}};
  std::vector<Command*> children;
  for (Command* child : cmd.Commands()) {
    if (!child->IsListedInHelp()) continue;
    entry.commands.push_back({child->Name(), Summary(child->short_desc)});
    children.push_back(child);
  }
  cmd.Flags().VisitAll([&](Flag& flag) {
    if (flag.hidden) return;
    FlagWords words;
    words.names.push_back("--" + flag.name);
    // A shorthand that carries a deprecation message is left out of the names.
    if (!flag.shorthand.empty() && flag.shorthand_deprecated.empty()) {
      words.names.push_back("-" + flag.shorthand);
    }
    // Spellings start as a copy of names, so they include every offered name.
    words.spellings = words.names;
    std::string underscored = flag.name;
    std::replace(underscored.begin(), underscored.end(), '-', '_');
    const FlagSet::NormalizeFunc& normalize = cmd.Flags().normalize_func();
    // Adds the underscore form only when the name has a hyphen and the set's normalizer maps that
    // form back to the flag. For example, "log-level" gives "--log_level" if
    // normalize("log_level") == "log-level".
    if (underscored != flag.name && normalize && normalize(underscored) == flag.name) {
      words.spellings.push_back("--" + underscored);
    }
    words.description = Summary(WithoutBackquotes(flag.usage));
    // A flag with a no-option default, such as a boolean, can stand alone, so it is treated as
    // taking no value.
    words.takes_value = flag.no_opt_def_value.empty();
    const auto values = flag.annotations.find(std::string(kCompletionValuesAnnotation));
    if (values != flag.annotations.end()) words.values = values->second;
    entry.flags.push_back(std::move(words));
  });
  tree->push_back(std::move(entry));
  // The children gathered above are walked only after this entry is pushed, which keeps the tree
  // in walk order.
  for (Command* child : children) Collect(*child, tree);
}

}  // namespace

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced
// again. ShQuote relies on this when it puts quotes back in.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string Join(const std::vector<std::string>& words, std::string_view separator) {
  return fmt::format("{}", fmt::join(words, separator));
}

// Works byte by byte: "my-app" gives "my_app", and each byte of a multibyte character becomes its
// own underscore.
std::string Identifier(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) c = '_';
  }
  return out;
}

// Each quote becomes '\'' (close, escaped quote, reopen), so "it's" gives 'it'\''s'.
std::string ShQuote(std::string_view s) {
  return "'" + ReplaceAll(std::string(s), "'", "'\\''") + "'";
}

std::vector<std::string> CommandNames(const CommandWords& entry) {
  std::vector<std::string> names;
  for (const Word& command : entry.commands) names.push_back(command.name);
  return names;
}

std::vector<std::string> FlagNames(const CommandWords& entry) {
  std::vector<std::string> names;
  for (const FlagWords& flag : entry.flags) {
    names.insert(names.end(), flag.names.begin(), flag.names.end());
  }
  return names;
}

// Includes the alternate spellings, so a script can step over a flag's value in whatever form the
// flag was typed.
std::vector<std::string> ValueFlagSpellings(const CommandWords& entry) {
  std::vector<std::string> names;
  for (const FlagWords& flag : entry.flags) {
    if (flag.takes_value) names.insert(names.end(), flag.spellings.begin(), flag.spellings.end());
  }
  return names;
}

// At each position the keys are tried in vector order and the first match is copied in. Otherwise
// one character is copied, and output is never rescanned.
std::string Fill(std::string_view script,
                 const std::vector<std::pair<std::string, std::string>>& vars) {
  std::string out;
  while (!script.empty()) {
    bool replaced = false;
    for (const auto& [key, value] : vars) {
      const std::string placeholder = "@" + key + "@";
      if (script.starts_with(placeholder)) {
        out += value;
        script.remove_prefix(placeholder.size());
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      out += script.front();
      script.remove_prefix(1);
    }
  }
  return out;
}

// Example: name "f", subject "\"$1\"", arm ('app', "echo 'a b'") gives a function whose case
// prints a b for "app". With an empty fallback there is no (*) arm, so an unknown path prints
// nothing.
std::string ShCaseFunction(const std::string& name, const std::string& subject,
                           const std::vector<std::pair<std::string, std::string>>& arms,
                           const std::string& fallback) {
  std::string out = name + "() {\n  case " + subject + " in\n";
  for (const auto& [pattern, body] : arms) out += "    (" + pattern + ") " + body + " ;;\n";
  if (!fallback.empty()) out += "    (*) " + fallback + " ;;\n";
  return out + "  esac\n}\n\n";
}

}  // namespace completion_detail

std::optional<Shell> ShellNamed(std::string_view name) {
  if (name == "bash") return Shell::kBash;
  if (name == "zsh") return Shell::kZsh;
  if (name == "fish") return Shell::kFish;
  if (name == "powershell") return Shell::kPowerShell;
  return std::nullopt;
}

// Takes a non-const root because Collect adds the help flag to each command.
std::string CompletionScript(Command& root, Shell shell) {
  using namespace completion_detail;  // NOLINT(google-build-using-namespace)
  std::vector<CommandWords> tree;
  Collect(root, &tree);
  const std::string name = root.Name();
  switch (shell) {
    case Shell::kBash:
      return BashScript(name, tree);
    case Shell::kZsh:
      return ZshScript(name, tree);
    case Shell::kFish:
      return FishScript(name, tree);
    case Shell::kPowerShell:
      return PowerShellScript(name, tree);
  }
  // Reached only for a value outside the enumerators; it gives an empty script.
  return {};
}

}  // namespace nimbo::cli
