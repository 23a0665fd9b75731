#include "errors/unknown_error_rewriting.h"

#include <gtest/gtest.h>

#include <memory>

#include "cli/command.h"

namespace nimbo::errors {
namespace {

// deployment (persistent --zone, required) with create (--name, --project-name/-p,
// --launch-config/-l, all required) and delete (--id/-i, required) below it.
class RequiredFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    group_.use = "deployment";
    group_.PersistentFlags().StringVar(&zone_, "a-very-long-zone-flag-name", "", "", "Zone.");
    ASSERT_TRUE(group_.MarkPersistentFlagRequired("a-very-long-zone-flag-name").ok());
    group_.PersistentFlags().BoolVar(&json_, "json", "", false, "JSON output.");

    auto create = std::make_unique<cli::Command>();
    create->use = "create";
    create->Flags().StringVar(&name_, "name", "", "", "Name of the deployment.");
    create->Flags().StringVar(&project_, "project-name", "p", "", "Name of the project.");
    create->Flags().StringVar(&config_, "launch-config", "l", "", "Launch configuration.");
    for (const char* flag : {"name", "project-name", "launch-config"}) {
      ASSERT_TRUE(create->MarkFlagRequired(flag).ok());
    }
    create_ = group_.AddCommand(std::move(create));

    auto del = std::make_unique<cli::Command>();
    del->use = "delete";
    del->Flags().StringVar(&id_, "id", "i", "", "ID of the deployment to stop.");
    ASSERT_TRUE(del->MarkFlagRequired("id").ok());
    delete_ = group_.AddCommand(std::move(del));
  }

  cli::Command group_;
  cli::Command* create_ = nullptr;
  cli::Command* delete_ = nullptr;
  std::string zone_, name_, project_, config_, id_;
  bool json_ = false;
};

TEST_F(RequiredFlagsTest, OneMissingFlagGetsTheSingularHeading) {
  ASSERT_TRUE(delete_->Flags().Set("a-very-long-zone-flag-name", "z").ok());
  const UserFacingError got =
      RewriteUnknownMessage(Error::New(R"(required flag(s) "id" not set)"), delete_);
  EXPECT_EQ(got.Message(),
            "A required flag is missing. Please make sure you specify:\n"
            "  -i, --id                    ID of the deployment to stop.");
  EXPECT_EQ(got.ExitCode(), ErrorExitCodeDefault);
}

TEST_F(RequiredFlagsTest, ListsEveryUnsetRequiredFlagByNameIncludingInheritedOnes) {
  ASSERT_TRUE(create_->Flags().Set("launch-config", "{}").ok());
  const UserFacingError got = RewriteUnknownMessage(
      Error::New(
          R"(required flag(s) "a-very-long-zone-flag-name", "name", "project-name" not set)"),
      create_);
  EXPECT_EQ(got.Message(),
            "Required flags are missing. Please make sure you specify the following required "
            "flags:\n"
            "  -, --a-very-long-zone-flag-name  Zone.\n"
            "  -, --name                  Name of the deployment.\n"
            "  -p, --project-name          Name of the project.");
  EXPECT_EQ(got.ExitCode(), ErrorExitCodeDefault);
}

TEST_F(RequiredFlagsTest, RecognisesTheReportAnywhereInTheText) {
  ASSERT_TRUE(delete_->Flags().Set("a-very-long-zone-flag-name", "z").ok());
  const UserFacingError got = RewriteUnknownMessage(
      Error::New("while running: required flag(s) \"id\" not set, sorry"), delete_);
  EXPECT_EQ(got.Message(),
            "A required flag is missing. Please make sure you specify:\n"
            "  -i, --id                    ID of the deployment to stop.");
}

TEST_F(RequiredFlagsTest, WithNothingMissingKeepsThePluralHeading) {
  ASSERT_TRUE(delete_->Flags().Set("a-very-long-zone-flag-name", "z").ok());
  ASSERT_TRUE(delete_->Flags().Set("id", "d1").ok());
  const UserFacingError got =
      RewriteUnknownMessage(Error::New(R"(required flag(s) "id" not set)"), delete_);
  EXPECT_EQ(got.Message(),
            "Required flags are missing. Please make sure you specify the following required "
            "flags:\n");
}

TEST_F(RequiredFlagsTest, OtherErrorsGoToTheCatchAll) {
  const struct {
    std::string text;
    const char* want;
  } cases[] = {
      {"unknown flag: --bogus",
       "Encountered an error during command execution: unknown flag: --bogus"},
      {"unknown command \"versoin\" for \"nimbo\"\n\nDid you mean this?\n\tversion\n",
       "Encountered an error during command execution: unknown command \"versoin\" for "
       "\"nimbo\"\n\nDid you mean this?\n\tversion\n"},
      {"required flag(s) \"id!\" not set",
       "Encountered an error during command execution: required flag(s) \"id!\" not set"},
  };
  for (const auto& c : cases) {
    const UserFacingError got = RewriteUnknownMessage(Error::New(c.text), delete_);
    EXPECT_EQ(got.Message(), c.want);
    EXPECT_EQ(got.ExitCode(), ErrorExitCodeDefault);
    EXPECT_EQ(got.String(), c.want);
  }
}

}  // namespace
}  // namespace nimbo::errors
