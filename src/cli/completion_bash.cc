// The completion script for bash.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/completion_detail.h"

namespace nimbo::cli::completion_detail {
namespace {

// @DATA@ becomes the four case functions that _@ID@ queries. The loop replays the words before the
// cursor, extending cmd_path with each known command word. A value-taking flag consumes the next
// word, and when that next word is the one being completed, flag is set so that only its values
// are offered. A word such as --level=x is taken as a whole and stepped over.
constexpr std::string_view kBashTemplate = R"script(# bash completion for @NAME@
# Load it with: source <(@NAME@ completion bash)
# shellcheck shell=bash

@DATA@__@ID@_contains() {
  local word="$1" candidate
  shift
  for candidate in "$@"; do
    [[ "$candidate" == "$word" ]] && return 0
  done
  return 1
}

_@ID@() {
  local cur="${COMP_WORDS[COMP_CWORD]}" cmd_path=@ROOT@ flag='' word i
  local -a candidates
  COMPREPLY=()
  # Follow the command words typed so far, stepping over flags and their values.
  for (( i = 1; i < COMP_CWORD; i++ )); do
    word="${COMP_WORDS[i]}"
    case "$word" in
      --) break ;;
      -*=*) ;;
      -*)
        read -ra candidates <<<"$(__@ID@_value_flags "$cmd_path")"
        if __@ID@_contains "$word" "${candidates[@]}"; then
          # With "=" among COMP_WORDBREAKS, --flag=value arrives as three words.
          [[ "${COMP_WORDS[i+1]}" == "=" ]] && (( i++ ))
          (( i + 1 >= COMP_CWORD )) && flag="$word"
          (( i++ ))
        fi
        ;;
      *)
        read -ra candidates <<<"$(__@ID@_commands "$cmd_path")"
        if __@ID@_contains "$word" "${candidates[@]}"; then
          cmd_path="$cmd_path $word"
        fi
        ;;
    esac
  done
  if [[ -n "$flag" ]]; then
    [[ "$cur" == "=" ]] && cur=''
    mapfile -t COMPREPLY < <(compgen -W "$(__@ID@_flag_values "$cmd_path" "$flag")" -- "$cur")
    return 0
  fi
  case "$cur" in
    -*=*)
      flag="${cur%%=*}"
      mapfile -t COMPREPLY < <(compgen -P "$flag=" \
        -W "$(__@ID@_flag_values "$cmd_path" "$flag")" -- "${cur#*=}")
      ;;
    -*) mapfile -t COMPREPLY < <(compgen -W "$(__@ID@_flags "$cmd_path")" -- "$cur") ;;
    *) mapfile -t COMPREPLY < <(compgen -W "$(__@ID@_commands "$cmd_path")" -- "$cur") ;;
  esac
  return 0
}

# Where nothing is offered, for instance after a flag that takes a file name, bash completes
# file names.
complete -o default -F _@ID@ @NAME@
)script";

}  // namespace

// Builds lookups keyed by the quoted command path. Commands are listed only for entries with
// subcommands, flags for every entry, value flags only where some flag takes a value, and flag
// values by "path flag". A path with no arm prints nothing, so compgen gets no words and complete
// -o default falls back to file names.
std::string BashScript(const std::string& name, const std::vector<CommandWords>& tree) {
  const std::string id = Identifier(name);
  std::vector<std::pair<std::string, std::string>> commands, flags, value_flags, values;
  for (const CommandWords& entry : tree) {
    const std::string path = ShQuote(entry.path);
    if (!entry.commands.empty()) {
      commands.emplace_back(path, "echo " + ShQuote(Join(CommandNames(entry), " ")));
    }
    flags.emplace_back(path, "echo " + ShQuote(Join(FlagNames(entry), " ")));
    const std::vector<std::string> takes_value = ValueFlagSpellings(entry);
    if (!takes_value.empty()) {
      value_flags.emplace_back(path, "echo " + ShQuote(Join(takes_value, " ")));
    }
    for (const FlagWords& flag : entry.flags) {
      if (flag.values.empty()) continue;
      std::vector<std::string> patterns;
      for (const std::string& flag_name : flag.spellings) {
        // One pattern per spelling, joined into a case alternative. For path "app" with "--level"
        // and "-l" this gives 'app --level' | 'app -l', so the values are found however the flag
        // was typed.
        patterns.push_back(ShQuote(entry.path + " " + flag_name));
      }
      values.emplace_back(Join(patterns, " | "), "echo " + ShQuote(Join(flag.values, " ")));
    }
  }
  // Prefixing with the identifier keeps the helper names distinct per program, for example
  // "__my_app_commands".
  const std::string prefix = "__" + id + "_";
  // Only flag_values takes the subject "$1 $2", matching its "path flag" patterns. The other three
  // match on the path alone.
  const std::string data = ShCaseFunction(prefix + "commands", "\"$1\"", commands, "") +
                           ShCaseFunction(prefix + "flags", "\"$1\"", flags, "") +
                           ShCaseFunction(prefix + "value_flags", "\"$1\"", value_flags, "") +
                           ShCaseFunction(prefix + "flag_values", "\"$1 $2\"", values, "");
  // ROOT is quoted because it initialises cmd_path in shell code, while NAME goes in raw. Because
  // Fill works in one pass, text inside DATA that looks like a placeholder stays as written.
  return Fill(kBashTemplate, {{"DATA", data}, {"ID", id}, {"ROOT", ShQuote(name)}, {"NAME", name}});
}

}  // namespace nimbo::cli::completion_detail
