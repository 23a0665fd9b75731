#include "cli/completion.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace nimbo::cli {
namespace {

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

// A one-line description: the first line up to the end of its first sentence.
std::string Summary(std::string_view text) {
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

void Collect(Command& cmd, std::vector<CommandWords>* tree) {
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
    if (!flag.shorthand.empty() && flag.shorthand_deprecated.empty()) {
      words.names.push_back("-" + flag.shorthand);
    }
    words.spellings = words.names;
    std::string underscored = flag.name;
    std::replace(underscored.begin(), underscored.end(), '-', '_');
    const FlagSet::NormalizeFunc& normalize = cmd.Flags().normalize_func();
    if (underscored != flag.name && normalize && normalize(underscored) == flag.name) {
      words.spellings.push_back("--" + underscored);
    }
    words.description = Summary(WithoutBackquotes(flag.usage));
    words.takes_value = flag.no_opt_def_value.empty();
    const auto values = flag.annotations.find(std::string(kCompletionValuesAnnotation));
    if (values != flag.annotations.end()) words.values = values->second;
    entry.flags.push_back(std::move(words));
  });
  tree->push_back(std::move(entry));
  for (Command* child : children) Collect(*child, tree);
}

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

// A name usable in shell function names.
std::string Identifier(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) c = '_';
  }
  return out;
}

// Single-quoted for bash and zsh.
std::string ShQuote(std::string_view s) {
  return "'" + ReplaceAll(std::string(s), "'", "'\\''") + "'";
}

// Single-quoted for fish, where backslash escapes a quote or a backslash.
std::string FishQuote(std::string_view s) {
  return "'" + ReplaceAll(ReplaceAll(std::string(s), "\\", "\\\\"), "'", "\\'") + "'";
}

// Single-quoted for PowerShell, where a quote is doubled; the typographic single quotes count
// as quotes too.
std::string PsQuote(std::string_view s) {
  std::string out(s);
  for (std::string_view quote : {"'", "\u2018", "\u2019", "\u201a", "\u201b"}) {
    out = ReplaceAll(out, quote, std::string(quote) + std::string(quote));
  }
  return "'" + out + "'";
}

std::vector<std::string> CommandNames(const CommandWords& entry) {
  std::vector<std::string> names;
  for (const Word& command : entry.commands) names.push_back(command.name);
  return names;
}

// The names to offer, with FlagWords::names.
std::vector<std::string> FlagNames(const CommandWords& entry) {
  std::vector<std::string> names;
  for (const FlagWords& flag : entry.flags) {
    names.insert(names.end(), flag.names.begin(), flag.names.end());
  }
  return names;
}

// Every spelling of the flags that take a value, for stepping over their values.
std::vector<std::string> ValueFlagSpellings(const CommandWords& entry) {
  std::vector<std::string> names;
  for (const FlagWords& flag : entry.flags) {
    if (flag.takes_value) names.insert(names.end(), flag.spellings.begin(), flag.spellings.end());
  }
  return names;
}

// The template with each @KEY@ replaced by its value, in one pass, so that a value holding
// something like a placeholder stays as it is.
std::string Fill(std::string_view script,
                 const std::vector<std::pair<std::string, std::string>>& vars) {
  std::string out;
  while (!script.empty()) {
    bool replaced = false;
    for (const auto& [key, value] : vars) {
      const std::string placeholder = "@" + key + "@";
      if (script.substr(0, placeholder.size()) == placeholder) {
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

// bash and zsh share the shape of their data: a function per question that answers, for the
// command path in $1, with a case over the paths.
std::string ShCaseFunction(const std::string& name, const std::string& subject,
                           const std::vector<std::pair<std::string, std::string>>& arms,
                           const std::string& fallback) {
  std::string out = name + "() {\n  case " + subject + " in\n";
  for (const auto& [pattern, body] : arms) out += "    (" + pattern + ") " + body + " ;;\n";
  if (!fallback.empty()) out += "    (*) " + fallback + " ;;\n";
  return out + "  esac\n}\n\n";
}

constexpr std::string_view kBashTemplate = R"script(# bash completion for @NAME@
# Load it with: source <(@NAME@ completion bash)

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
  COMPREPLY=()
  # Follow the command words typed so far, stepping over flags and their values.
  for (( i = 1; i < COMP_CWORD; i++ )); do
    word="${COMP_WORDS[i]}"
    case "$word" in
      --) break ;;
      -*=*) ;;
      -*)
        if __@ID@_contains "$word" $(__@ID@_value_flags "$cmd_path"); then
          # With "=" among COMP_WORDBREAKS, --flag=value arrives as three words.
          [[ "${COMP_WORDS[i+1]}" == "=" ]] && (( i++ ))
          (( i + 1 >= COMP_CWORD )) && flag="$word"
          (( i++ ))
        fi
        ;;
      *)
        if __@ID@_contains "$word" $(__@ID@_commands "$cmd_path"); then
          cmd_path="$cmd_path $word"
        fi
        ;;
    esac
  done
  if [[ -n "$flag" ]]; then
    [[ "$cur" == "=" ]] && cur=''
    COMPREPLY=( $(compgen -W "$(__@ID@_flag_values "$cmd_path" "$flag")" -- "$cur") )
    return 0
  fi
  case "$cur" in
    -*=*)
      flag="${cur%%=*}"
      COMPREPLY=( $(compgen -P "$flag=" -W "$(__@ID@_flag_values "$cmd_path" "$flag")" \
        -- "${cur#*=}") )
      ;;
    -*) COMPREPLY=( $(compgen -W "$(__@ID@_flags "$cmd_path")" -- "$cur") ) ;;
    *) COMPREPLY=( $(compgen -W "$(__@ID@_commands "$cmd_path")" -- "$cur") ) ;;
  esac
  return 0
}

# Where nothing is offered, for instance after a flag that takes a file name, bash completes
# file names.
complete -o default -F _@ID@ @NAME@
)script";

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
        patterns.push_back(ShQuote(entry.path + " " + flag_name));
      }
      values.emplace_back(Join(patterns, " | "), "echo " + ShQuote(Join(flag.values, " ")));
    }
  }
  const std::string prefix = "__" + id + "_";
  const std::string data = ShCaseFunction(prefix + "commands", "\"$1\"", commands, "") +
                           ShCaseFunction(prefix + "flags", "\"$1\"", flags, "") +
                           ShCaseFunction(prefix + "value_flags", "\"$1\"", value_flags, "") +
                           ShCaseFunction(prefix + "flag_values", "\"$1 $2\"", values, "");
  return Fill(kBashTemplate, {{"DATA", data}, {"ID", id}, {"ROOT", ShQuote(name)}, {"NAME", name}});
}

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
  return ShQuote(ReplaceAll(word, ":", "\\:") + ":" + description);
}

std::string ZshScript(const std::string& name, const std::vector<CommandWords>& tree) {
  const std::string id = Identifier(name);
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
    if (!described.empty()) commands.emplace_back(path, assign(described));
    described.clear();
    for (const FlagWords& flag : entry.flags) {
      for (const std::string& flag_name : flag.names) {
        described.push_back(ZshDescribed(flag_name, flag.description));
      }
    }
    flags.emplace_back(path, assign(described));
    const std::vector<std::string> takes_value = ValueFlagSpellings(entry);
    if (!takes_value.empty()) value_flags.emplace_back(path, assign(quoted(takes_value)));
    for (const FlagWords& flag : entry.flags) {
      if (flag.values.empty()) continue;
      std::vector<std::string> patterns;
      for (const std::string& flag_name : flag.spellings) {
        patterns.push_back(ShQuote(entry.path + " " + flag_name));
      }
      values.emplace_back(Join(patterns, "|"), assign(quoted(flag.values)));
    }
  }
  const std::string prefix = "__" + id + "_";
  const std::string none = "candidates=()";
  const std::string data = ShCaseFunction(prefix + "commands", "$1", commands, none) +
                           ShCaseFunction(prefix + "flags", "$1", flags, none) +
                           ShCaseFunction(prefix + "value_flags", "$1", value_flags, none) +
                           ShCaseFunction(prefix + "flag_values", "\"$1 $2\"", values, none);
  return Fill(kZshTemplate, {{"DATA", data}, {"ID", id}, {"ROOT", ShQuote(name)}, {"NAME", name}});
}

constexpr std::string_view kFishTemplate = R"script(# fish completion for @NAME@
# Load it with: @NAME@ completion fish | source

@DATA@# The command path that the words before the cursor name, stepping over flags and their values.
function __@ID@_path
    set -l cmd_path @ROOT@
    set -l skip 0
    for word in (commandline -opc)[2..-1]
        if test $skip = 1
            set skip 0
            continue
        end
        switch $word
            case '--'
                break
            case '-*=*'
            case '-*'
                __@ID@_takes_value "$cmd_path" $word; and set skip 1
            case '*'
                __@ID@_is_command "$cmd_path" $word; and set cmd_path "$cmd_path $word"
        end
    end
    echo $cmd_path
end

function __@ID@_at --argument-names want
    test (__@ID@_path) = $want
end

@COMPLETIONS@)script";

std::string FishMembership(const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& arms) {
  std::string out = "function " + name + " --argument-names cmd_path word\n    switch $cmd_path\n";
  for (const auto& [path, words] : arms) {
    out += "        case " + FishQuote(path) + "\n            contains -- $word " + words + "\n";
  }
  return out + "        case '*'\n            return 1\n    end\nend\n\n";
}

std::string FishScript(const std::string& name, const std::vector<CommandWords>& tree) {
  const std::string id = Identifier(name);
  std::vector<std::pair<std::string, std::string>> commands, value_flags;
  std::string completions;
  auto quoted = [](const std::vector<std::string>& words) {
    std::vector<std::string> out;
    for (const std::string& word : words) out.push_back(FishQuote(word));
    return Join(out, " ");
  };
  for (const CommandWords& entry : tree) {
    const std::string head = "complete -c " + FishQuote(name) + " -n " +
                             FishQuote("__" + id + "_at " + FishQuote(entry.path));
    if (!entry.commands.empty()) commands.emplace_back(entry.path, quoted(CommandNames(entry)));
    const std::vector<std::string> takes_value = ValueFlagSpellings(entry);
    if (!takes_value.empty()) value_flags.emplace_back(entry.path, quoted(takes_value));
    for (const Word& command : entry.commands) {
      completions += head + " -f -a " + FishQuote(command.name) + " -d " +
                     FishQuote(command.description) + "\n";
    }
    for (const FlagWords& flag : entry.flags) {
      std::string line = head + " -l " + FishQuote(flag.names[0].substr(2));
      if (flag.names.size() > 1) line += " -s " + FishQuote(flag.names[1].substr(1));
      if (!flag.values.empty()) {
        line += " -x -a " + FishQuote(Join(flag.values, " "));
      } else if (flag.takes_value) {
        line += " -r";
      }
      completions += line + " -d " + FishQuote(flag.description) + "\n";
    }
  }
  const std::string data = FishMembership("__" + id + "_is_command", commands) +
                           FishMembership("__" + id + "_takes_value", value_flags);
  return Fill(kFishTemplate, {{"DATA", data},
                              {"COMPLETIONS", completions},
                              {"ID", id},
                              {"ROOT", FishQuote(name)},
                              {"NAME", name}});
}

constexpr std::string_view kPowerShellTemplate = R"script(# PowerShell completion for @NAME@
# Load it with: @NAME@ completion powershell | Out-String | Invoke-Expression

Register-ArgumentCompleter -Native -CommandName @QNAME@ -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)

    $commands = @(
@COMMANDS@    )
    $flags = @(
@FLAGS@    )

    # Follow the command words before the cursor, stepping over flags and their values.
    $words = @($commandAst.CommandElements |
        Where-Object { $_.Extent.EndOffset -lt $cursorPosition } |
        ForEach-Object { $_.ToString() })
    $path = @QNAME@
    $flag = $null
    for ($i = 1; $i -lt $words.Count; $i++) {
        $word = $words[$i]
        if ($word -eq '--') { break }
        if ($word.StartsWith('-')) {
            $known = $flags | Where-Object { $_.Path -ceq $path -and $_.Name -ceq $word -and $_.TakesValue }
            if ($known) {
                if ($i + 1 -ge $words.Count) { $flag = $known }
                $i++
            }
            continue
        }
        if ($commands | Where-Object { $_.Path -ceq $path -and $_.Name -ceq $word }) {
            $path = "$path $word"
        }
    }

    $prefix = ''
    if (-not $flag -and $wordToComplete -match '^(-[^=]+)=') {
        $prefix = $Matches[0]
        $flag = $flags | Where-Object { $_.Path -ceq $path -and $_.Name -ceq $Matches[1] -and $_.TakesValue }
    }
    if ($flag) {
        $candidates = @($flag.Choices | ForEach-Object { [pscustomobject]@{ Name = $prefix + $_; Help = $_ } })
    } elseif ($wordToComplete.StartsWith('-')) {
        $candidates = @($flags | Where-Object { $_.Path -ceq $path })
    } else {
        $candidates = @($commands | Where-Object { $_.Path -ceq $path })
    }
    # Offering nothing leaves PowerShell to complete file names.
    $candidates |
        Where-Object { $_.Name.StartsWith($wordToComplete, [System.StringComparison]::Ordinal) } |
        ForEach-Object {
            [System.Management.Automation.CompletionResult]::new($_.Name, $_.Name, 'ParameterValue', $_.Help)
        }
}
)script";

std::string PowerShellScript(const std::string& name, const std::vector<CommandWords>& tree) {
  std::string commands, flags;
  // A completion result needs a tool tip that is not empty.
  auto help = [](const std::string& description, const std::string& word) {
    return PsQuote(description.empty() ? word : description);
  };
  for (const CommandWords& entry : tree) {
    const std::string path = PsQuote(entry.path);
    for (const Word& command : entry.commands) {
      commands += fmt::format("        [pscustomobject]@{{ Path = {}; Name = {}; Help = {} }}\n",
                              path, PsQuote(command.name), help(command.description, command.name));
    }
    for (const FlagWords& flag : entry.flags) {
      std::vector<std::string> choices;
      for (const std::string& value : flag.values) choices.push_back(PsQuote(value));
      for (const std::string& flag_name : flag.names) {
        flags += fmt::format(
            "        [pscustomobject]@{{ Path = {}; Name = {}; Help = {}; TakesValue = ${}; "
            "Choices = @({}) }}\n",
            path, PsQuote(flag_name), help(flag.description, flag_name),
            flag.takes_value ? "true" : "false", Join(choices, ", "));
      }
    }
  }
  return Fill(kPowerShellTemplate,
              {{"COMMANDS", commands}, {"FLAGS", flags}, {"QNAME", PsQuote(name)}, {"NAME", name}});
}

}  // namespace

std::optional<Shell> ShellNamed(std::string_view name) {
  if (name == "bash") return Shell::kBash;
  if (name == "zsh") return Shell::kZsh;
  if (name == "fish") return Shell::kFish;
  if (name == "powershell") return Shell::kPowerShell;
  return std::nullopt;
}

std::string CompletionScript(Command& root, Shell shell) {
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
  return {};
}

}  // namespace nimbo::cli
