/*
 * Tests the completion script generator: shell lookup by name, that hidden commands and flags stay
 * out of every script, that bash, zsh and fish accept their scripts, that bash and fish produce
 * the expected candidates when the script is actually run, and the layout of the PowerShell
 * script. ScriptOf builds each script by executing the sample tree, so the script sees the tree as
 * a real run would. RunShell writes a script into a temporary directory, runs a real shell on it
 * through popen and returns its sorted, non-empty output lines. Tests that need a shell the
 * machine lacks skip or print a note instead of failing.
 */
#include "cli/completion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/sample_tree.h"
#include "support/temp_dir.h"

namespace nimbo::cli {
namespace {

using testing::SampleTree;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The sample tree with values on --view, a description that needs quoting in every shell, and
// a hidden command that prints the script the way a tool does: from a run of the tree, so the
// parser's help command is there too.
std::string ScriptOf(Shell shell) {
  SampleTree tree;
  (void)tree.list->Flags().SetAnnotation("view", kCompletionValuesAnnotation, {"BASIC", "FULL"});
  (void)tree.root->PersistentFlags().SetAnnotation("log-level", kCompletionValuesAnnotation,
                                                   {"info", "debug"});
  // This mixes double quotes, $, back quotes, the @NAME@ marker that the zsh template also uses,
  // backslashes, a colon, a percent sign and braces, so each generator's quoting is exercised. The
  // fish and PowerShell tests expect the text back unchanged.
  tree.version->short_desc = "Say what's \"$HOME\" `pwd` @NAME@ \\ C:\\x: 100% {done}.";
  // A second sentence and a line break; the fish test expects only the first sentence, "The page
  // size.", as the description.
  tree.list->Flags().Lookup("page-size")->usage = "The page size. At most 50.\nOr less.";
  auto print = std::make_unique<Command>();
  print->use = "print-script";
  print->hidden = true;
  // The lambda captures shell by value and writes the script for the root of whatever command runs
  // it.
  print->run = [shell](Command& cmd, const std::vector<std::string>&) -> Error {
    cmd.OutOrStdout() << CompletionScript(cmd.Root(), shell);
    return {};
  };
  tree.root->AddCommand(std::move(print));
  // The tree is run rather than passed to CompletionScript directly. The structured binding must
  // carry an empty Error.
  const auto [cmd, error] = tree.root->ExecuteC({"print-script"});
  EXPECT_FALSE(error) << error.text();
  return tree.out.str();
}

bool HaveProgram(const std::string& name) {
  // `command -v` exits with 0 only when the program is found, and its output is discarded, so
  // std::system returns 0 exactly then.
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `program` with `options` and a file holding `text`; returns its output lines, sorted,
// without empty ones.
std::vector<std::string> RunShell(const std::string& program, const std::string& options,
                                  const std::string& text) {
  const testing::TempDir dir;
  // 2>&1 merges standard error into the captured text, so a shell's syntax complaints become
  // returned lines.
  const std::string command = program + " " + options + " " + dir.Write("script", text) + " 2>&1";
  std::vector<std::string> lines;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // pclose gives the shell's exit status; a non-zero status fails the expectation and prints
    // both the command and its output.
    EXPECT_EQ(::pclose(pipe), 0) << command << "\n" << output;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      // Dropping empty lines lets an empty expectation match. For example, bash's printf on an
      // empty COMPREPLY still prints one blank line.
      if (!line.empty()) lines.push_back(line);
    }
  }
  // Sorting makes comparisons independent of the order the shell prints in, so each case lists its
  // expected words sorted, as in {"debug", "info"}.
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(ShellNamed, KnowsTheFourShellsByTheirLowerCaseNames) {
  EXPECT_EQ(ShellNamed("bash"), Shell::kBash);
  EXPECT_EQ(ShellNamed("zsh"), Shell::kZsh);
  EXPECT_EQ(ShellNamed("fish"), Shell::kFish);
  EXPECT_EQ(ShellNamed("powershell"), Shell::kPowerShell);
  // Matching is exact and case-sensitive: "Bash" and the "pwsh" alias are rejected, and so is the
  // empty name.
  for (const char* unknown : {"", "Bash", "pwsh", "sh", "tcsh"}) {
    EXPECT_EQ(ShellNamed(unknown), std::nullopt) << unknown;
  }
}

TEST(CompletionScript, LeavesOutHiddenCommandsAndFlags) {
  for (Shell shell : {Shell::kBash, Shell::kZsh, Shell::kFish, Shell::kPowerShell}) {
    const std::string script = ScriptOf(shell);
    // The positive checks on a visible command and a visible flag keep the negative ones below
    // from passing on an empty script.
    EXPECT_THAT(script, HasSubstr("version")) << static_cast<int>(shell);
    EXPECT_THAT(script, HasSubstr("page-size")) << static_cast<int>(shell);
    // print-script is the hidden command that ScriptOf adds. A substring check also rejects these
    // names inside descriptions.
    for (const char* hidden : {"internal", "print-script", "cloud", "token"}) {
      EXPECT_THAT(script, Not(HasSubstr(hidden))) << static_cast<int>(shell) << " " << hidden;
    }
  }
}

// Each shell only parses its script here: bash -n, zsh -f -n without startup files, and fish with
// --no-config --no-execute. An accepted script prints nothing, hence the empty ElementsAre().
TEST(CompletionScript, IsAcceptedByItsShell) {
  const struct {
    Shell shell;
    const char* program;
    const char* check;
  } cases[] = {
      {Shell::kBash, "bash", "-n"},
      {Shell::kZsh, "zsh", "-f -n"},
      {Shell::kFish, "fish", "--no-config --no-execute"},
  };
  for (const auto& c : cases) {
    // A missing shell is reported on standard error and skipped, so the other shells are still
    // checked.
    if (!HaveProgram(c.program)) {
      std::cerr << "no " << c.program << " on this machine; its script is not checked\n";
      continue;
    }
    EXPECT_THAT(RunShell(c.program, c.check, ScriptOf(c.shell)), ElementsAre()) << c.program;
  }
}

TEST(CompletionScript, BashCompletesCommandsFlagsAndValues) {
  if (!HaveProgram("bash")) GTEST_SKIP() << "no bash on this machine";
  const std::string script = ScriptOf(Shell::kBash);
  // In "a flag value is not a command", --endpoint takes a value, so alpha is consumed as that
  // value and "al" completes a root command. In "values after = in the same word", the reply
  // repeats the "--view=" part because the whole current word is replaced.
  const struct {
    const char* name;
    const char* words;  // a bash array; the last word is the one being completed
    std::vector<std::string> want;
  } cases[] = {
      {"root commands", "app ''", {"alpha", "help", "version"}},
      {"a prefix", "app al", {"alpha"}},
      {"group commands", "app alpha ''", {"deployment", "service"}},
      {"after a boolean flag", "app --json alpha ''", {"deployment", "service"}},
      {"a flag value is not a command", "app --endpoint alpha al", {"alpha"}},
      {"values of a flag", "app alpha deployment list --view ''", {"BASIC", "FULL"}},
      {"values of a shorthand, with a prefix", "app alpha deployment list -v F", {"FULL"}},
      {"values after = as its own word",
       "app alpha deployment list --view = ''",
       {"BASIC", "FULL"}},
      {"values when = is the current word",
       "app alpha deployment list --view =",
       {"BASIC", "FULL"}},
      {"values after = in the same word", "app alpha deployment list --view=B", {"--view=BASIC"}},
      {"values of a flag in its underscore spelling", "app --log_level ''", {"debug", "info"}},
      {"the underscore spelling's value is not a command", "app --log_level alpha al", {"alpha"}},
      {"a flag without values leaves it to the shell", "app alpha deployment create --name ''", {}},
      {"flags with inherited ones, hidden ones left out",
       "app alpha deployment list --",
       {"--endpoint", "--help", "--json", "--log-level", "--page-size", "--request-timeout",
        "--view"}},
      {"shorthands",
       "app alpha deployment create -",
       {"--count", "--endpoint", "--help", "--json", "--log-level", "--name", "--project-name",
        "--request-timeout", "--tag", "-h", "-n", "-p"}},
      {"a hidden flag is not offered", "app alpha deployment create --to", {}},
      {"a hidden command is not offered", "app int", {}},
  };
  for (const auto& c : cases) {
    // The driver sets COMP_WORDS from the case's words and COMP_CWORD to the last index, calls the
    // completion function _app directly, and prints COMPREPLY one entry per line.
    const std::string driver = "COMP_WORDS=(" + std::string(c.words) +
                               ")\nCOMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n_app\n"
                               "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    // With no options, bash reads and runs the script file: the completion script followed by the
    // driver.
    EXPECT_EQ(RunShell("bash", "", script + driver), c.want) << c.name;
  }
}

TEST(CompletionScript, FishCompletesCommandsFlagsAndValuesWithDescriptions) {
  if (!HaveProgram("fish")) GTEST_SKIP() << "no fish on this machine";
  const std::string script = ScriptOf(Shell::kFish);
  const struct {
    const char* name;
    const char* line;
    std::vector<std::string> want;
  } cases[] = {
      {"root commands",
       "app ",
       {"alpha\tAlpha features.", "help\tHelp about any command",
        "version\tSay what's \"$HOME\" `pwd` @NAME@ \\ C:\\x: 100% {done}."}},
      {"values of a flag",
       "app alpha deployment list --view ",
       {"BASIC\tThe view.", "FULL\tThe view."}},
      {"a flag value is not a command", "app --endpoint alpha al", {"alpha\tAlpha features."}},
      {"the first sentence of a flag's usage",
       "app alpha deployment list --pa",
       {"--page-size\tThe page size."}},
      {"the value word without its back quotes",
       "app alpha deployment create --na",
       {"--name\tThe NAME of the deployment."}},
      {"a hidden flag is not offered", "app alpha deployment create --to", {}},
  };
  for (const auto& c : cases) {
    // complete -C prints each candidate for the given command line as the word, a tab and its
    // description. The line is placed inside single quotes, which none of the cases contain.
    const std::string driver = "complete -C '" + std::string(c.line) + "'\n";
    // --no-config keeps the user's fish configuration from adding or changing completions.
    EXPECT_EQ(RunShell("fish", "--no-config", script + driver), c.want) << c.name;
  }
}

// Whether brackets, braces and parentheses pair up outside PowerShell strings and comments,
// and every string is closed; else what went wrong.
std::string PowerShellStructureError(const std::string& script) {
  // A stack of the opening brackets seen so far, innermost last.
  std::string open;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '#') {
      // A comment runs to the end of the line. The loop's ++i then steps past the newline; a
      // comment without a newline ends the scan.
      i = script.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '\'' || c == '"') {
      // A quote is escaped by doubling it; in double quotes a back quote escapes too.
      for (++i;; ++i) {
        if (i >= script.size()) return "unclosed string";
        // The character after a back quote is skipped, so `" does not close a double-quoted
        // string.
        if (c == '"' && script[i] == '`') {
          ++i;
        } else if (script[i] == c) {
          // A doubled quote stays inside the string, as in 'it''s (' where the bracket is string
          // text.
          if (i + 1 < script.size() && script[i + 1] == c) {
            ++i;
          } else {
            break;
          }
        }
      }
    } else if (c == '(' || c == '{' || c == '[') {
      open += c;
    } else if (c == ')' || c == '}' || c == ']') {
      const char want = c == ')' ? '(' : c == '}' ? '{' : '[';
      // A closer must match the innermost opener: "{ ) }" fails at the ")".
      if (open.empty() || open.back() != want) return std::string("unbalanced ") + c;
      open.pop_back();
    }
  }
  // Leftover openers are listed innermost last; for example, "{ (" gives "unclosed {(".
  return open.empty() ? "" : "unclosed " + open;
}

// No PowerShell is run. The script is checked by the structure scan and by exact lines for a
// command, a valued shorthand and a switch.
TEST(CompletionScript, PowerShellRegistersANativeCompleterWithBalancedStructure) {
  const std::string script = ScriptOf(Shell::kPowerShell);
  EXPECT_EQ(PowerShellStructureError(script), "");
  EXPECT_THAT(
      script,
      HasSubstr("\nRegister-ArgumentCompleter -Native -CommandName 'app' -ScriptBlock {\n"));
  // Inside single quotes only the apostrophe is doubled; $, double quotes and back quotes stay
  // literal because PowerShell does not expand single-quoted strings.
  EXPECT_THAT(script, HasSubstr("[pscustomobject]@{ Path = 'app'; Name = 'version'; Help = "
                                "'Say what''s \"$HOME\" `pwd` @NAME@ \\ C:\\x: 100% {done}.' }\n"));
  EXPECT_THAT(
      script,
      HasSubstr("[pscustomobject]@{ Path = 'app alpha deployment list'; Name = '-v'; "
                "Help = 'The view.'; TakesValue = $true; Choices = @('BASIC', 'FULL') }\n"));
  EXPECT_THAT(script, HasSubstr("[pscustomobject]@{ Path = 'app'; Name = '--json'; Help = "
                                "'Machine-friendly output.'; TakesValue = $false; Choices = @() "
                                "}\n"));
}

TEST(PowerShellStructureError, FindsUnbalancedAndUnclosedText) {
  const struct {
    const char* script;
    const char* want;
  } cases[] = {
      {"{ @('a', \"b\") } # ) comment", ""},
      {"'it''s (' \"say \"\"(\"\" `\" (\"", ""},
      {"{ (", "unclosed {("},
      {"{ ) }", "unbalanced )"},
      {"'it''s", "unclosed string"},
  };
  for (const auto& c : cases) EXPECT_EQ(PowerShellStructureError(c.script), c.want) << c.script;
}

}  // namespace
}  // namespace nimbo::cli
