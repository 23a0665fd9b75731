#pragma once

// The parts of the completion script generators that the shells share: what completion knows
// of the command tree, the text helpers, and one generator per shell (completion_<shell>.cc).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbo::cli::completion_detail {

// What completion needs to know about one flag.
struct FlagWords {
  std::vector<std::string> names;  // "--name" and, when it has one, "-s"
  // Every name the command line accepts: `names` and other spellings that normalise to the
  // flag ("--log_level" for "--log-level"); recognised before a value, never offered.
  std::vector<std::string> spellings;
  std::string description;
  bool takes_value = false;
  std::vector<std::string> values;  // empty: any value
};

struct Word {
  std::string name;
  std::string description;
};

// One command of the tree: its path ("app alpha"), its command words and its flags.
struct CommandWords {
  std::string path;
  std::vector<Word> commands;
  std::vector<FlagWords> flags;
};

// `text` with every `from` replaced by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
// The words with `separator` between them.
std::string Join(const std::vector<std::string>& words, std::string_view separator);

// A name usable in shell function names.
std::string Identifier(std::string_view name);

// The command words of one level.
std::vector<std::string> CommandNames(const CommandWords& entry);
// The names to offer, with FlagWords::names.
std::vector<std::string> FlagNames(const CommandWords& entry);
// Every spelling of the flags that take a value, for stepping over their values.
std::vector<std::string> ValueFlagSpellings(const CommandWords& entry);

// The template with each @KEY@ replaced by its value, in one pass, so that a value holding
// something like a placeholder stays as it is.
std::string Fill(std::string_view script,
                 const std::vector<std::pair<std::string, std::string>>& vars);

// Single-quoted for bash and zsh.
std::string ShQuote(std::string_view s);

// bash and zsh share the shape of their data: a function per question that answers, for the
// command path in $1, with a case over the paths.
std::string ShCaseFunction(const std::string& name, const std::string& subject,
                           const std::vector<std::pair<std::string, std::string>>& arms,
                           const std::string& fallback);

// The script of each shell for the tree under the root command `name`, in the order of a walk
// from the root.
std::string BashScript(const std::string& name, const std::vector<CommandWords>& tree);
std::string ZshScript(const std::string& name, const std::vector<CommandWords>& tree);
std::string FishScript(const std::string& name, const std::vector<CommandWords>& tree);
std::string PowerShellScript(const std::string& name, const std::vector<CommandWords>& tree);

}  // namespace nimbo::cli::completion_detail
