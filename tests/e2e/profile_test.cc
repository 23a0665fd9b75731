// Where the refresh token is looked for when HOME is unset or empty: the password database's
// home directory, never the working directory, which may belong to someone else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/process.h"
#include "support/temp_dir.h"

namespace nimbo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(ProfileTest, WithoutHomeTheWorkingDirectoryIsNeverRead) {
  TempDir cwd;
  cwd.Write(".corvane/oauth2/oauth2_refresh_token", "planted");
  for (const std::optional<std::string>& home : {std::optional<std::string>(), {""}}) {
    ProcessOptions options;
    options.cwd = cwd.path();
    options.env["HOME"] = home;
    ProcessResult r =
        RunNimbo({"alpha", "deployment", "list", "-p", "my_project", "--cloud"}, options);
    EXPECT_NE(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr("no local refresh token found"));
    EXPECT_THAT(r.out, Not(HasSubstr("open .corvane/")));
  }
}

}  // namespace
}  // namespace nimbo::testing
