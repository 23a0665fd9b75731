// The completion script for zsh.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/completion_detail.h"

namespace nimbo::cli::completion_detail {
namespace {

// Placeholders @NAME@, @ID@, @ROOT@ and @DATA@ are filled by ZshScript. The loop walks the typed
// words and appends a word to cmd_path only when it is a subcommand of the path so far. A word
// that takes a value makes the loop skip the next word, and if that next word is the current one,
// the flag's values are offered. A current word of the form -x=... has its prefix removed by
// compset. With no candidates, _files completes file names.
constexpr std::string_view kZshTemplate = R"script(#compdef @NAME@
# zsh completion for @NAME@
# Load it with: source <(@NAME@ completion zsh) after compinit, or save it as _@NAME@ in a
# directory of $fpath.

@DATA@_@ID@() {
  local cmd_path=@ROOT@ flag='' word cur=${words[CURRENT]}
  local -a candidates names
  local -i i
  # Follow the command words typed so far, stepping over flags and their values.
  for (( i = 2; i < CURRENT; i++ )); do
    word=${words[i]}
    case $word in
      (--) break ;;
      (-*=*) ;;
      (-*)
        __@ID@_value_flags "$cmd_path"
        if (( ${candidates[(Ie)$word]} )); then
          (( i + 1 == CURRENT )) && flag=$word
          (( i++ ))
        fi
        ;;
      (*)
        __@ID@_commands "$cmd_path"
        names=(${candidates%%:*})
        (( ${names[(Ie)$word]} )) && cmd_path="$cmd_path $word"
        ;;
    esac
  done
  if [[ -z $flag && $cur == -*=* ]]; then
    flag=${cur%%=*}
    compset -P '*='
  fi
  if [[ -n $flag ]]; then
    __@ID@_flag_values "$cmd_path" "$flag"
    if (( $#candidates )); then compadd -a candidates; else _files; fi
  elif [[ $cur == -* ]]; then
    __@ID@_flags "$cmd_path"
    _describe -t flags flag candidates
  else
    __@ID@_commands "$cmd_path"
    if (( $#candidates )); then _describe -t commands command candidates; else _files; fi
  fi
}

if [[ ${zsh_eval_context[-1]} == loadautofunc ]]; then
  _@ID@ "$@"
else
  compdef _@ID@ @NAME@
fi
)script";

// An entry of _describe: the word with its colons escaped, a colon, the description.
std::string ZshDescribed(const std::string& word, const std::string& description) {
  // _describe splits the word from its description at the first unescaped colon, so colons in the
  // word are backslash-escaped. The whole entry is passed through ShQuote.
  return ShQuote(ReplaceAll(word, ":", "\\:") + ":" + description);
}

}  // namespace

std::string ZshScript(const std::string& name, const std::vector<CommandWords>& tree) {
  const std::string id = Identifier(name);
  // Each table pairs a case pattern with the assignment to candidates that runs when it matches;
  // ShCaseFunction turns each table into one shell function.
  std::vector<std::pair<std::string, std::string>> commands, flags, value_flags, values;
  auto assign = [](const std::vector<std::string>& words) {
    return "candidates=(" + Join(words, " ") + ")";
  };
  auto quoted = [](const std::vector<std::string>& words) {
    std::vector<std::string> out;
    for (const std::string& word : words) out.push_back(ShQuote(word));
    return out;
  };
  for (const CommandWords& entry : tree) {
    const std::string path = ShQuote(entry.path);
    std::vector<std::string> described;
    for (const Word& command : entry.commands) {
      described.push_back(ZshDescribed(command.name, command.description));
    }
    // A command without subcommands gets no entry. It falls to the default of empty candidates,
    // and the template then offers files.
    if (!described.empty()) commands.emplace_back(path, assign(described));
    described.clear();
    for (const FlagWords& flag : entry.flags) {
      for (const std::string& flag_name : flag.names) {
        described.push_back(ZshDescribed(flag_name, flag.description));
      }
    }
    // An entry is added even when the command has no flags, giving an empty candidates list.
    flags.emplace_back(path, assign(described));
    const std::vector<std::string> takes_value = ValueFlagSpellings(entry);
    // These spellings feed the value_flags function, which the template's loop uses to step over a
    // flag's value.
    if (!takes_value.empty()) value_flags.emplace_back(path, assign(quoted(takes_value)));
    for (const FlagWords& flag : entry.flags) {
      if (flag.values.empty()) continue;
      std::vector<std::string> patterns;
      for (const std::string& flag_name : flag.spellings) {
        // The pattern joins the path and the spelling, matching the "$1 $2" subject. For example,
        // path "app alpha deployment list" and --view give 'app alpha deployment list --view', and
        // several spellings become |-separated alternatives.
        patterns.push_back(ShQuote(entry.path + " " + flag_name));
      }
      values.emplace_back(Join(patterns, "|"), assign(quoted(flag.values)));
    }
  }
  const std::string prefix = "__" + id + "_";
  const std::string none = "candidates=()";
  // The first three functions match on the command path alone; flag_values matches on the path and
  // the flag together.
  const std::string data = ShCaseFunction(prefix + "commands", "$1", commands, none) +
                           ShCaseFunction(prefix + "flags", "$1", flags, none) +
                           ShCaseFunction(prefix + "value_flags", "$1", value_flags, none) +
                           ShCaseFunction(prefix + "flag_values", "\"$1 $2\"", values, none);
  // ROOT is quoted because it becomes shell code that sets cmd_path, while NAME goes into comments
  // and the compdef line as it is.
  return Fill(kZshTemplate, {{"DATA", data}, {"ID", id}, {"ROOT", ShQuote(name)}, {"NAME", name}});
}

}  // namespace nimbo::cli::completion_detail
