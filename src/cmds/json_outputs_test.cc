/*
 * Checks both the tool's registry and the error reporting of registries. The first test reads the
 * shared registry and expects the six paths, no registration errors and a passing validation. The
 * second test registers a duplicate path: the last description wins, but one error is recorded for
 * each duplicate call. The third test puts a description on an ignored field of a copied field
 * tree, and expects validation to fail with a message that names the command path.
 */
#include "cmds/json_outputs.h"

#include <gtest/gtest.h>

#include "cmds/alpha/deployment/json_output.h"

namespace nimbo::docgen {
namespace {

namespace alpha = cmds::alpha;

TEST(OutputRegistryTest, ToolDescriptionsAreRegisteredUnderCommandPathsAndValid) {
  const OutputRegistry& registry = cmds::RegisteredJsonOutputs();
  std::vector<std::string> paths;
  for (const auto& [path, output] : registry.JsonOutputs) paths.push_back(path);
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "nimbo alpha deployment create", "nimbo alpha deployment delete",
                       "nimbo alpha deployment list", "nimbo alpha service health-check",
                       "nimbo alpha service project-info", "nimbo version"}));
  EXPECT_TRUE(registry.initErrs.empty());
  // An empty validation text means every description passed its checks.
  EXPECT_EQ(registry.ValidateJsonOutputs().text(), "");
  // delete prints what create prints: one shared description.
  EXPECT_EQ(registry.Lookup("nimbo alpha deployment delete"),
            registry.Lookup("nimbo alpha deployment create"));
  // A prefix of registered paths is not itself registered, so Lookup returns null for it.
  EXPECT_EQ(registry.Lookup("nimbo alpha"), nullptr);
}

TEST(OutputRegistryTest, DuplicatePathIsReportedAlthoughReplaced) {
  OutputRegistry registry;
  cmds::registerJsonOutputs(registry);
  auto list = alpha::deployment::ListDeploymentJsonOutput();
  // "nimbo version" is already registered by registerJsonOutputs, so both calls are duplicates;
  // this is why the expected text repeats the error twice.
  registry.registerJsonOutput("nimbo version", list);
  registry.registerJsonOutput("nimbo version", list);
  // The replacing description is the one stored, even though the duplicates are still reported.
  EXPECT_EQ(registry.Lookup("nimbo version"), list.get());
  EXPECT_EQ(registry.ValidateJsonOutputs().text(),
            "errors occured while registering JsonOutputs: failed to register JsonOutput, cmdPath "
            "nimbo version is not unique, failed to register JsonOutput, cmdPath nimbo version "
            "is not unique");
}

TEST(OutputRegistryTest, BrokenDescriptionNamesItsCommandPath) {
  // Copies the top-level FieldInfo of create's description, so the tree under test can differ from
  // the registered one.
  auto fields =
      std::make_shared<FieldInfo>(*alpha::deployment::CreateDeploymentJsonOutput()->Fields);
  for (FieldInfo& child : *fields->ChildFields) {
    if (child.Name == "playerInfo") child.Description = "Player info.";
  }
  OutputRegistry registry;
  registry.registerJsonOutput(
      "nimbo alpha deployment create",
      std::make_shared<JsonOutput>(
          JsonOutput{alpha::deployment::CreateDeploymentJsonOutput()->StructuredExample, fields}));
  // The expected message follows the path from the command through "top_level" down to the child
  // that fails.
  EXPECT_EQ(registry.ValidateJsonOutputs().text(),
            "failed validation for commandPath nimbo alpha deployment create: validation "
            "recursively failed for field \"top_level\", childField \"playerInfo\": validation "
            "failed for field \"playerInfo\": IgnoreField is set but Description is not zero "
            "value");
}

}  // namespace
}  // namespace nimbo::docgen
