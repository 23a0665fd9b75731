// The completion script for PowerShell.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/completion_detail.h"

namespace nimbo::cli::completion_detail {
namespace {

// Single-quoted for PowerShell, where a quote is doubled; the typographic single quotes count
// as quotes too.
std::string PsQuote(std::string_view s) {
  // Each of the five quote characters is doubled into itself. Because ReplaceAll skips past
  // inserted text, nothing is doubled twice, so "it's" gives 'it''s'.
  std::string out(s);
  for (std::string_view quote : {"'", "\u2018", "\u2019", "\u201a", "\u201b"}) {
    out = ReplaceAll(out, quote, std::string(quote) + std::string(quote));
  }
  return "'" + out + "'";
}

// The data is two arrays of records that are filtered by Path at completion time with
// case-sensitive -ceq. As in bash, a value-taking flag consumes the next word, and if the flag is
// the last word before the cursor its Choices are offered. A "--flag=" prefix on the word being
// typed selects that flag, and each value is offered with that prefix.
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

}  // namespace

// Emits one command record per command word and one flag record per name, long and short, so
// either form matches the lookups. Alternate spellings get no record, so they are not recognised
// here.
std::string PowerShellScript(const std::string& name, const std::vector<CommandWords>& tree) {
  std::string commands, flags;
  // A completion result needs a tool tip that is not empty.
  auto help = [](const std::string& description, const std::string& word) {
    // Uses the word itself when the description is empty; for example, a command "sync" with no
    // description gets the tip 'sync'.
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
        // "${}" with "true" or "false" yields $true or $false. Choices joined by ", " inside @()
        // form an array, which is @() when there are no values.
        flags += fmt::format(
            "        [pscustomobject]@{{ Path = {}; Name = {}; Help = {}; TakesValue = ${}; "
            "Choices = @({}) }}\n",
            path, PsQuote(flag_name), help(flag.description, flag_name),
            flag.takes_value ? "true" : "false", Join(choices, ", "));
      }
    }
  }
  // QNAME is quoted because it is both the -CommandName argument and the starting $path, while
  // NAME appears only in the comment lines.
  return Fill(kPowerShellTemplate,
              {{"COMMANDS", commands}, {"FLAGS", flags}, {"QNAME", PsQuote(name)}, {"NAME", name}});
}

}  // namespace nimbo::cli::completion_detail
