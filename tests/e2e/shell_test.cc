// Process-level tests of the command-line shell: help pages, version, flag errors, the error
// exit's streams and statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "e2e/expected_text.h"
#include "e2e/process.h"
#include "support/golden.h"
#include "support/pattern.h"
#include "support/temp_dir.h"

namespace nimbo::testing {
namespace {

using ::testing::HasSubstr;

// One help-page case: the golden file to compare against, and the arguments expected to print it.
struct HelpCase {
  std::string golden;
  std::vector<std::string> args;
};
// Makes gtest name the case by its golden file in failure messages instead of dumping the struct's
// bytes.
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.golden; }

class HelpPageTest : public ::testing::TestWithParam<HelpCase> {};

// Help goes to standard output only, with status 0 and an empty standard error. The hidden --cloud
// flag is never listed.
TEST_P(HelpPageTest, PrintsPageOnStdoutWithStatusZero) {
  ProcessResult r = RunNimbo(GetParam().args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(CompareGolden(GetParam().golden, r.out), "");
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("--cloud")));
}

// Several spellings lead to each page. An unknown word under alpha shows alpha's help, "help X" is
// the same as "X --help", and -h still wins after other flags.
INSTANTIATE_TEST_SUITE_P(
    Pages, HelpPageTest,
    ::testing::Values(
        HelpCase{"help/root.txt", {}}, HelpCase{"help/root.txt", {"--help"}},
        HelpCase{"help/root.txt", {"help"}}, HelpCase{"help/alpha.txt", {"alpha"}},
        HelpCase{"help/alpha.txt", {"alpha", "--help"}},
        HelpCase{"help/alpha.txt", {"alpha", "bogus"}},
        HelpCase{"help/version.txt", {"version", "--help"}},
        HelpCase{"help/alpha_deployment.txt", {"alpha", "deployment"}},
        HelpCase{"help/alpha_deployment_create.txt", {"alpha", "deployment", "create", "--help"}},
        HelpCase{"help/alpha_deployment_list.txt",
                 {"alpha", "deployment", "list", "-h", "-p", "given"}},
        HelpCase{"help/alpha_deployment_delete.txt", {"help", "alpha", "deployment", "delete"}},
        HelpCase{"help/version.txt", {"help", "version"}},
        // Help needs no logger, so an invalid level does not matter.
        HelpCase{"help/root.txt", {"--log-level", "verbose", "--help"}}),
    [](const auto& param) {
      // Test names may hold only letters, digits and underscores. The index keeps repeated golden
      // files apart; for example, "help/root.txt" at index 1 becomes help_root_txt_1.
      std::string name = param.param.golden + "_" + std::to_string(param.index);
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// The version line is wrapped in the ANSI white and reset codes. The version itself is eight
// digits, a dot, six digits, a dot and ten hex digits.
TEST(VersionTest, HumanModePrintsWhiteLine) {
  ProcessResult r = RunNimbo({"version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, MatchesPattern(
                         "\x1b\\[37mCLI version: [0-9]{8}\\.[0-9]{6}\\.[0-9a-f]{10}\x1b\\[0m\n"));
}

// JSON mode prints one line whose content holds only the version. Its timestamp is UTC with whole
// seconds and a trailing Z.
TEST(VersionTest, JsonModePrintsOneLineWithOnlyVersion) {
  ProcessResult r = RunNimbo({"version", "--json"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out,
              MatchesPattern(
                  "\\{\"level\":\"info\",\"content\":\\{\"version\":\"[0-9.a-f]+\"\\},"
                  "\"timestamp\":\"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z\"\\}\n"));
}

// Extra positional words and --cloud are accepted and leave the output byte-for-byte the same as a
// plain run.
TEST(VersionTest, ExtraWordsAndCloudAreIgnored) {
  ProcessResult plain = RunNimbo({"version"});
  ProcessResult extra = RunNimbo({"version", "extra", "words", "--cloud"});
  EXPECT_EQ(extra.status, 0);
  EXPECT_EQ(extra.out, plain.out);
}

// The working directory is a temporary one, so the directory the diagnostic line reports is known
// in advance.
TEST(VersionTest, DebugLevelLogsDiagnosticLineFirst) {
  TempDir dir;
  ProcessOptions options;
  options.cwd = dir.path();
  ProcessResult r = RunNimbo({"version", "--log_level", "debug"}, options);
  EXPECT_EQ(r.status, 0);
  const std::string line = "Executing command: '" + NimboBinary() +
                           " version --log_level debug' in '" + dir.path() + "'. Version: '";
  EXPECT_EQ(r.err.substr(0, line.size()), line);
  // std::min keeps substr in range when standard error is shorter than the expected prefix. The
  // test then fails on a mismatch instead of throwing out_of_range.
  EXPECT_THAT(r.err.substr(std::min(line.size(), r.err.size())),
              MatchesPattern("[0-9]{8}\\.[0-9]{6}\\.[0-9a-f]{10}'\n"));
  EXPECT_THAT(r.out, HasSubstr("CLI version: "));
}

TEST(VersionTest, NoDiagnosticLineAtDefaultLevelOrForHelp) {
  EXPECT_EQ(RunNimbo({"version"}).err, "");
  // --log-level debug with no command shows the root help, and help writes no diagnostic line.
  EXPECT_EQ(RunNimbo({"--log-level", "debug"}).err, "");
}

// An invalid level leaves no logger, so the error exit writes a warning to standard error and an
// uncoloured fatal line to standard output, with status 1.
TEST(ErrorExitTest, InvalidLogLevelPrintsTwoFallbackLines) {
  ProcessResult r = RunNimbo({"version", "--log-level", "verbose"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Warning: failed to create logger: Not a valid logger level: verbose\n");
  EXPECT_EQ(r.out,
            "Encountered an error during command execution: Fatal error: Failed to create logger: "
            "Not a valid logger level: verbose. Please make sure you have passed correct loggers "
            "configuration.\n");
}

// A misspelled command gets a red error with a "Did you mean this?" suggestion on standard output
// and status 1.
TEST(ErrorExitTest, UnknownCommandSuggestsCloseName) {
  ProcessResult r = RunNimbo({"versoin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Red("Encountered an error during command execution: unknown command "
                       "\"versoin\" for \"nimbo\"\n\nDid you mean this?\n\tversion\n"));
}

// A word close to no command gets the same error without any suggestion.
TEST(ErrorExitTest, UnknownCommandWithoutSuggestion) {
  ProcessResult r = RunNimbo({"zzzzzz"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Red("Encountered an error during command execution: unknown command "
                       "\"zzzzzz\" for \"nimbo\""));
}

// --json switches the error output to JSON only when it is parsed before the bad flag. When it
// comes after, the human red line is printed.
TEST(ErrorExitTest, FlagErrorModeDependsOnWhereJsonStands) {
  ProcessResult json_first = RunNimbo({"--json", "--bogus", "version"});
  EXPECT_EQ(json_first.status, 1);
  EXPECT_THAT(
      json_first.out,
      MatchesPattern("\\{\"level\":\"error\",\"content\":\\{\"errorCode\":1,\"errorMessage\":"
                     "\"Encountered an error during command execution: unknown flag: "
                     "--bogus\"\\},\"timestamp\":\"[^\"]+\"\\}\n"));

  ProcessResult json_after = RunNimbo({"--bogus", "--json", "version"});
  EXPECT_EQ(json_after.status, 1);
  EXPECT_EQ(json_after.out,
            Red("Encountered an error during command execution: unknown flag: --bogus"));
}

// One flag-error case: the arguments, and the message expected after the common prefix.
struct FlagErrorCase {
  std::vector<std::string> args;
  std::string message;
};
void PrintTo(const FlagErrorCase& c, std::ostream* os) { *os << c.message; }

class FlagErrorTest : public ::testing::TestWithParam<FlagErrorCase> {};

// Every flag error goes through the catch-all path: status 1, an empty standard error, and one red
// line on standard output.
TEST_P(FlagErrorTest, ReportedThroughCatchAllWithStatusOne) {
  ProcessResult r = RunNimbo(GetParam().args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Red("Encountered an error during command execution: " + GetParam().message));
}

// Covers an unknown shorthand, a missing value, an unparsable duration, an unparsable boolean and
// three leading dashes, each with its exact message.
INSTANTIATE_TEST_SUITE_P(
    Errors, FlagErrorTest,
    ::testing::Values(
        FlagErrorCase{{"version", "-x"}, "unknown shorthand flag: 'x' in -x"},
        FlagErrorCase{{"version", "--request-timeout"},
                      "flag needs an argument: --request-timeout"},
        FlagErrorCase{{"version", "--request-timeout", "soon"},
                      "invalid argument \"soon\" for \"--request-timeout\" flag: time: invalid "
                      "duration \"soon\""},
        FlagErrorCase{{"version", "--json=maybe"},
                      "invalid argument \"maybe\" for \"--json\" flag: strconv.ParseBool: parsing "
                      "\"maybe\": invalid syntax"},
        FlagErrorCase{{"version", "---json"}, "bad flag syntax: ---json"}));

// Both the underscore and the hyphen spelling take a 1m30s timeout and set debug. The "=" form of
// the hyphen spelling also sets the level, as the diagnostic line on standard error shows.
TEST(NormalisationTest, UnderscoreAndHyphenSpellingsSetTheSameFlag) {
  for (const char* spelling : {"--request_timeout", "--request-timeout"}) {
    ProcessResult r = RunNimbo({"version", spelling, "1m30s", "--log_level", "debug"});
    EXPECT_EQ(r.status, 0) << spelling;
  }
  ProcessResult r = RunNimbo({"version", "--log-level=debug"});
  EXPECT_THAT(r.err, HasSubstr("Executing command"));
}

// Empty words, lone dashes, invalid UTF-8, a 30 KiB word and repeated or dangling flags must all
// end normally.
TEST(BadInputTest, ArbitraryArgvNeverCrashes) {
  const std::vector<std::vector<std::string>> inputs = {{""},
                                                        {"-"},
                                                        {"--"},
                                                        {"="},
                                                        {"--="},
                                                        {"-="},
                                                        {"\xff\xfe"},
                                                        // Windows takes at most 32767
                                                        // characters in a command line.
                                                        {std::string(30 * 1024, 'a')},
                                                        {"--json", "--json"},
                                                        {"version", "--", "--bogus"},
                                                        {"--endpoint=", "version"},
                                                        {"-h", "-h"},
                                                        {"alpha", "\xc3\x28"},
                                                        {"--log-level"},
                                                        {"help", "nope"}};
  // Each input must end within the timeout, not by a signal, and with status 0 or 1.
  for (const auto& args : inputs) {
    ProcessResult r = RunNimbo(args);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status;
  }
}

}  // namespace
}  // namespace nimbo::testing
