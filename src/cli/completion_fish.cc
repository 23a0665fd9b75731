// The completion script for fish.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/completion_detail.h"

namespace nimbo::cli::completion_detail {
namespace {

// Single-quoted for fish, where backslash escapes a quote or a backslash.
std::string FishQuote(std::string_view s) {
  // Backslashes are doubled before quotes are escaped; the other order would double the backslash
  // put before each quote. For example, "it's" gives 'it\'s'.
  return "'" + ReplaceAll(ReplaceAll(std::string(s), "\\", "\\\\"), "'", "\\'") + "'";
}

// __@ID@_path replays the words before the cursor, dropping the command name. skip drops the word
// after a value-taking flag so it is not read as a command. Each generated complete line is gated
// by __@ID@_at, which compares that path with the entry's own path.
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

// The emitted function succeeds when word is in the list for cmd_path. An unknown path reaches the
// '*' arm and fails, and `words` arrive already quoted.
std::string FishMembership(const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& arms) {
  std::string out = "function " + name + " --argument-names cmd_path word\n    switch $cmd_path\n";
  for (const auto& [path, words] : arms) {
    out += "        case " + FishQuote(path) + "\n            contains -- $word " + words + "\n";
  }
  return out + "        case '*'\n            return 1\n    end\nend\n\n";
}

}  // namespace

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
    // Quoted twice. The inner quote makes the path one argument to __@ID@_at, and the outer quote
    // makes the whole condition one -n argument for fish to evaluate. For "app alpha" the
    // condition text is __app_at 'app alpha'.
    const std::string head = "complete -c " + FishQuote(name) + " -n " +
                             FishQuote("__" + id + "_at " + FishQuote(entry.path));
    if (!entry.commands.empty()) commands.emplace_back(entry.path, quoted(CommandNames(entry)));
    const std::vector<std::string> takes_value = ValueFlagSpellings(entry);
    if (!takes_value.empty()) value_flags.emplace_back(entry.path, quoted(takes_value));
    for (const Word& command : entry.commands) {
      // -f keeps fish from adding file names beside the command words.
      completions += head + " -f -a " + FishQuote(command.name) + " -d " +
                     FishQuote(command.description) + "\n";
    }
    for (const FlagWords& flag : entry.flags) {
      // Collect always puts "--name" first and any "-s" second, so substr strips the dashes.
      // Alternate spellings are not given to fish.
      std::string line = head + " -l " + FishQuote(flag.names[0].substr(2));
      if (flag.names.size() > 1) line += " -s " + FishQuote(flag.names[1].substr(1));
      // -x requires an argument and offers only the listed values; -r requires one and leaves file
      // name completion on.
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

}  // namespace nimbo::cli::completion_detail
