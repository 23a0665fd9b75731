// The tool's main job against the local API service emulator: create, list, delete, list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/emulator_process.h"
#include "e2e/process.h"
#include "support/files.h"

namespace nimbo::testing {
namespace {

using ::testing::HasSubstr;

// The example launch configuration; tests run from the source tree.
std::string ExampleConfig() { return SourceDir() + "/examples/launch_config.json"; }

// The "content" objects of the JSON lines on standard output.
std::vector<nlohmann::json> Contents(const std::string& out) {
  // Each line must be JSON with a "content" key: parse throws on any other line and at() throws
  // when the key is missing, so either fails the test.
  std::vector<nlohmann::json> result;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    result.push_back(nlohmann::json::parse(line).at("content"));
  }
  return result;
}

// All steps share one emulator, so each depends on the one before: the id returned by the create
// is the one listed, then deleted.
TEST(WalkTest, CreateListDeleteAgainstTheEmulator) {
  EmulatorProcess emulator;
  // Every call appends --json and the emulator's endpoint after the given arguments, so Contents
  // can parse standard output.
  auto nimbo = [&](std::vector<std::string> args) {
    args.insert(args.end(), {"--json", "--endpoint", emulator.endpoint()});
    return RunNimbo(args);
  };
  const std::string config = ExampleConfig();

  ProcessResult health = nimbo({"alpha", "service", "health-check"});
  ASSERT_EQ(health.status, 0) << health.out << health.err;
  // The health check comes first, so a failure to reach the emulator shows before any command
  // changes its state.
  EXPECT_EQ(Contents(health.out).at(0), nlohmann::json({{"status", "RUNNING"}}));

  ProcessResult created = nimbo({"alpha", "deployment", "create", "-p", "walk_project", "-n",
                                 "walk_deployment", "-c", config, "--tag", "one,two"});
  ASSERT_EQ(created.status, 0) << created.out << created.err;
  nlohmann::json deployment = Contents(created.out).at(0);
  EXPECT_EQ(deployment.at("status"), "RUNNING");
  EXPECT_EQ(deployment.at("name"), "walk_deployment");
  // The comma-separated --tag value comes back as a two-element array.
  EXPECT_EQ(deployment.at("tag"), nlohmann::json({"one", "two"}));
  const std::string id = deployment.at("id");

  ProcessResult listed = nimbo({"alpha", "deployment", "list", "-p", "walk_project", "--all"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  nlohmann::json page = Contents(listed.out).at(0);
  ASSERT_EQ(page.at("deployments").size(), 1u);
  EXPECT_EQ(page.at("deployments")[0].at("id"), id);

  // A second create with the same project and name exits 4 and names AlreadyExists on standard
  // output.
  ProcessResult duplicate = nimbo({"alpha", "deployment", "create", "-p", "walk_project", "-n",
                                   "walk_deployment", "-c", config});
  EXPECT_EQ(duplicate.status, 4);
  EXPECT_THAT(duplicate.out, HasSubstr("status code AlreadyExists"));

  ProcessResult deleted = nimbo({"alpha", "deployment", "delete", "--id", id});
  ASSERT_EQ(deleted.status, 0) << deleted.out << deleted.err;
  EXPECT_EQ(Contents(deleted.out).at(0).at("status"), "STOPPED");

  // After the delete, the filter's page carries no "deployments" key at all rather than an empty
  // array.
  ProcessResult running =
      nimbo({"alpha", "deployment", "list", "-p", "walk_project", "-f", "not_stopped_deployments"});
  ASSERT_EQ(running.status, 0);
  EXPECT_FALSE(Contents(running.out).at(0).contains("deployments"));

  // An id that was never created gives NotFound, again with exit status 4.
  ProcessResult missing = nimbo({"alpha", "deployment", "delete", "--id", "999999"});
  EXPECT_EQ(missing.status, 4);
  EXPECT_THAT(missing.out, HasSubstr("status code NotFound"));
}

TEST(WalkTest, ListAllWalksEveryPageOfTheEmulator) {
  EmulatorProcess emulator({"--operation-delay=1ms"});
  const std::string config = ExampleConfig();
  // Seven deployments with a page size of 3 make pages of 3, 3 and 1, hence exactly three content
  // lines below.
  for (int i = 0; i < 7; ++i) {
    ProcessResult r =
        RunNimbo({"alpha", "deployment", "create", "-p", "many", "-n", "dep_" + std::to_string(i),
                  "-c", config, "--endpoint", emulator.endpoint()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  ProcessResult listed =
      RunNimbo({"alpha", "deployment", "list", "-p", "many", "--all", "--page-size", "3", "--json",
                "--endpoint", emulator.endpoint()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<nlohmann::json> pages = Contents(listed.out);
  ASSERT_EQ(pages.size(), 3u);
  std::vector<std::string> names;
  for (const auto& p : pages) {
    for (const auto& d : p.at("deployments")) names.push_back(d.at("name"));
  }
  // The names come back across the pages in the order they were created.
  EXPECT_THAT(
      names, ::testing::ElementsAre("dep_0", "dep_1", "dep_2", "dep_3", "dep_4", "dep_5", "dep_6"));
  // Only the last page lacks nextPageToken; its absence is what ends the walk.
  EXPECT_FALSE(pages.back().contains("nextPageToken"));
}

}  // namespace
}  // namespace nimbo::testing
