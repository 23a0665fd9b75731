// Process-level tests of the hidden `completion`: the scripts of the real command tree in the
// real shells, and the refusals of a missing or unknown shell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>

#include "e2e/expected_text.h"
#include "e2e/process.h"
#include "support/temp_dir.h"

namespace nimbo::testing {
namespace {

using ::testing::HasSubstr;

// The program's path from PATH, if it is installed.
std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path == nullptr ? "" : path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Writes nimbo's script for the shell into the directory and returns its path.
std::string WriteScript(const TempDir& dir, const std::string& shell) {
  ProcessResult r = RunNimbo({"completion", shell});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  return dir.Write("nimbo." + shell, r.out);
}

TEST(CompletionTest, EachScriptIsAcceptedByItsShell) {
  const struct {
    const char* shell;
    std::vector<std::string> check;
  } cases[] = {{"bash", {"-n"}}, {"zsh", {"-f", "-n"}}, {"fish", {"--no-config", "--no-execute"}}};
  TempDir dir;
  for (const auto& c : cases) {
    const std::optional<std::string> program = FindProgram(c.shell);
    if (!program) {
      std::cerr << "no " << c.shell << " on this machine; its script is not checked\n";
      continue;
    }
    std::vector<std::string> args = c.check;
    args.push_back(WriteScript(dir, c.shell));
    ProcessResult r = RunProcess(*program, args);
    EXPECT_EQ(r.status, 0) << c.shell << "\n" << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "") << c.shell;
  }
}

TEST(CompletionTest, BashOffersCommandsAndTheValuesOfEnumerationFlags) {
  const std::optional<std::string> bash = FindProgram("bash");
  if (!bash) GTEST_SKIP() << "no bash on this machine";
  TempDir dir;
  const std::string script = WriteScript(dir, "bash");
  const struct {
    const char* words;  // the last word is the one being completed
    std::vector<std::string> want;
  } cases[] = {
      {"nimbo ''", {"alpha", "help", "version"}},
      {"nimbo alpha deployment ''", {"create", "delete", "list"}},
      {"nimbo alpha deployment list --view ''", {"BASIC", "FULL", "UNSPECIFIED"}},
      {"nimbo alpha deployment list -f ''",
       {"ALL_DEPLOYMENTS", "NOT_STOPPED_DEPLOYMENTS", "STOPPED_DEPLOYMENTS"}},
      {"nimbo alpha deployment list --status-filter NOT", {"NOT_STOPPED_DEPLOYMENTS"}},
      {"nimbo --log-level ''", {"debug", "error", "info", "trace", "warn"}},
      {"nimbo alpha deployment list --project-name alpha --pa", {"--page-size", "--page-token"}},
      {"nimbo --cl", {}},
  };
  for (const auto& c : cases) {
    ProcessResult r = RunProcess(*bash, {"-c",
                                         "source \"$0\"; COMP_WORDS=(" + std::string(c.words) +
                                             "); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); _nimbo; "
                                             "printf '%s\\n' \"${COMPREPLY[@]}\"",
                                         script});
    EXPECT_EQ(r.status, 0) << c.words << "\n" << r.err;
    EXPECT_EQ(r.err, "") << c.words;
    EXPECT_EQ(SortedLines(r.out), c.want) << c.words;
  }
}

TEST(CompletionTest, ScriptsAreTheSameInEveryModeAndNeedNoConnection) {
  // --cloud without a refresh-token file fails any command that connects.
  TempDir home;
  ProcessOptions options;
  options.env = {{"HOME", home.path()}, {"LOCALAPPDATA", home.path()}};
  for (const char* shell : {"bash", "zsh", "fish", "powershell"}) {
    ProcessResult plain = RunNimbo({"completion", shell}, options);
    ProcessResult other = RunNimbo({"--cloud", "--json", "completion", shell}, options);
    EXPECT_EQ(plain.status, 0) << shell;
    EXPECT_THAT(plain.out, HasSubstr("alpha")) << shell;
    EXPECT_EQ(other.status, 0) << shell << other.out;
    EXPECT_EQ(other.out, plain.out) << shell;
    EXPECT_EQ(other.err, "") << shell;
  }
}

TEST(CompletionTest, RefusesAMissingOrUnknownShell) {
  const std::string missing =
      "Please name one shell to print the completion script for: bash, zsh, fish or powershell.";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"completion"}, Red(missing)},
      {{"completion", "bash", "zsh"}, Red(missing)},
      {{"completion", "tcsh"},
       Red("Unsupported shell \"tcsh\". Please use one of: bash, zsh, fish or powershell.")},
      {{"--json", "completion", "Bash"},
       "{\"level\":\"error\",\"content\":{\"errorCode\":1,\"errorMessage\":\"Unsupported shell "
       "\\\"Bash\\\". Please use one of: bash, zsh, fish or powershell.\"},\"timestamp\":\"T\"}\n"},
  };
  for (const auto& c : cases) {
    ProcessResult r = RunNimbo(c.args);
    EXPECT_EQ(r.status, 1) << c.args.back();
    EXPECT_EQ(MaskTimestamps(r.out), c.out) << c.args.back();
    EXPECT_EQ(r.err, "") << c.args.back();
  }
}

}  // namespace
}  // namespace nimbo::testing
