/*
 * Checks the exact layout and headings of the required-flag list, and that only an error of the
 * required-flags kind is rewritten, so the flags passed in matter only then.
 */
#include "errors/unknown_error_rewriting.h"

#include <gtest/gtest.h>

namespace nimbo::errors {
namespace {

const UnsetRequiredFlag kId{"i", "id", "ID of the deployment to stop."};

// The text is never shown; the kind alone selects the rewrite.
Error RequiredFlagsMissing() { return Error::RequiredFlagsMissing("required flag(s) ... not set"); }

TEST(RequiredFlagsTest, OneMissingFlagGetsTheSingularHeading) {
  const UserFacingError got = RewriteUnknownMessage(RequiredFlagsMissing(), {kId});
  // "id" padded to 20 plus the two-space gap gives 20 spaces before the usage.
  EXPECT_EQ(got.Message(),
            "A required flag is missing. Please make sure you specify:\n"
            "  -i, --id                    ID of the deployment to stop.");
  EXPECT_EQ(got.ExitCode(), ErrorExitCodeDefault);
}

TEST(RequiredFlagsTest, ListsEveryUnsetFlagInTheOrderGiven) {
  const UserFacingError got = RewriteUnknownMessage(
      RequiredFlagsMissing(), {{"", "a-very-long-zone-flag-name", "Zone."},
                               {"", "name", "Name of the deployment."},
                               {"p", "project-name", "Name of the project."}});
  // "name" gets 16 pad spaces plus two and "project-name" gets 8 plus two, while the 26-character
  // name overflows the width and keeps only the fixed two-space gap.
  EXPECT_EQ(got.Message(),
            "Required flags are missing. Please make sure you specify the following required "
            "flags:\n"
            "  -, --a-very-long-zone-flag-name  Zone.\n"
            "  -, --name                  Name of the deployment.\n"
            "  -p, --project-name          Name of the project.");
  EXPECT_EQ(got.ExitCode(), ErrorExitCodeDefault);
}

TEST(RequiredFlagsTest, WithNothingMissingKeepsThePluralHeading) {
  // Zero flags is not one, so the plural heading appears and the empty join leaves the message
  // ending in its line break.
  const UserFacingError got = RewriteUnknownMessage(RequiredFlagsMissing(), {});
  EXPECT_EQ(got.Message(),
            "Required flags are missing. Please make sure you specify the following required "
            "flags:\n");
}

// Only the parser's report is rewritten: the same words in another error are not.
TEST(RequiredFlagsTest, OtherErrorsGoToTheCatchAll) {
  // The third text is the parser's own wording, yet Error::New gives it no required-flags kind.
  const struct {
    std::string text;
    const char* want;
  } cases[] = {
      {"unknown flag: --bogus",
       "Encountered an error during command execution: unknown flag: --bogus"},
      {"unknown command \"versoin\" for \"nimbo\"\n\nDid you mean this?\n\tversion\n",
       "Encountered an error during command execution: unknown command \"versoin\" for "
       "\"nimbo\"\n\nDid you mean this?\n\tversion\n"},
      {"required flag(s) \"id\" not set",
       "Encountered an error during command execution: required flag(s) \"id\" not set"},
  };
  for (const auto& c : cases) {
    const UserFacingError got = RewriteUnknownMessage(Error::New(c.text), {kId});
    EXPECT_EQ(got.Message(), c.want);
    EXPECT_EQ(got.ExitCode(), ErrorExitCodeDefault);
    // With the default code, String adds no "(error N)" suffix and equals the message.
    EXPECT_EQ(got.String(), c.want);
  }
}

}  // namespace
}  // namespace nimbo::errors
