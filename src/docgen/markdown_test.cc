#include "docgen/markdown.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cmds/version/json_output.h"
#include "support/sample_tree.h"

namespace nimbo::docgen {
namespace {

namespace version = cmds::version;

using testing::SampleTree;

std::string Page(cli::Command& cmd, const OutputRegistry& registry = {}) {
  Result<std::string> text = genMarkdown(cmd, registry);
  EXPECT_TRUE(text.ok()) << text.error().text();
  return text.ok() ? *text : "";
}

const char kGlobalFlags[] =
    "### Global flags\n\n```shell\n"
    "      --endpoint string            The endpoint. (default \"127.0.0.1:9876\")\n"
    "      --json                       Machine-friendly output.\n"
    "      --log-level string           The log level. (default \"info\")\n"
    "      --request-timeout duration   The request timeout. (default 10s)\n"
    "```\n\n";

TEST(GenMarkdownTest, LeafPageHasUsageExampleAndThreeFlagSections) {
  SampleTree t;
  t.create->example = "app alpha deployment create -p demo -n one";
  EXPECT_EQ(Page(*t.create),
            std::string("[//]: # (Auto generated - DO NOT EDIT!)\n"
                        "## app alpha deployment create\n\n"
                        "Start a deployment.\n\n"
                        "```shell\napp alpha deployment create [flags]\n```\n\n"
                        "### Examples\n\n"
                        "```shell\napp alpha deployment create -p demo -n one\n```\n\n"
                        "### Required flags\n\n```shell\n"
                        "  -n, --name NAME             The NAME of the deployment.\n"
                        "  -p, --project-name string   The project name.\n"
                        "```\n\n"
                        "### Optional flags\n\n```shell\n"
                        "      --count int32   How many to start.\n"
                        "      --tag strings   Tags of the deployment.\n"
                        "```\n\n") +
                kGlobalFlags);
}

TEST(GenMarkdownTest, CommandWithoutOwnFlagsHasPlainUsageAndOnlyGlobalSection) {
  SampleTree t;
  EXPECT_EQ(Page(*t.status), std::string("[//]: # (Auto generated - DO NOT EDIT!)\n"
                                         "## app alpha service status\n\n"
                                         "Show the service status.\n\n"
                                         "```shell\napp alpha service status\n```\n\n") +
                                 kGlobalFlags);
}

TEST(GenMarkdownTest, GroupPageEscapesTextsAndLinksVisibleChildrenByName) {
  SampleTree t;
  t.deployment->short_desc = "Tom & Jerry's <group>";
  t.deployment->long_desc = "  Say \"hi\".\n";
  EXPECT_EQ(Page(*t.deployment),
            std::string("[//]: # (Auto generated - DO NOT EDIT!)\n"
                        "## app alpha deployment\n\n"
                        "Tom &amp; Jerry&#39;s &lt;group&gt;\n\n"
                        "### Description\n\n  Say &#34;hi&#34;.\n\n\n") +
                kGlobalFlags +
                "### Subcommands\n\n"
                "- [app alpha deployment create](app-alpha-deployment-create.md)\n"
                "- [app alpha deployment list](app-alpha-deployment-list.md)\n"
                "\n\n");
}

TEST(GenMarkdownTest, RootListsItsPersistentFlagsAsOptional) {
  SampleTree t;
  EXPECT_EQ(Page(*t.root),
            "[//]: # (Auto generated - DO NOT EDIT!)\n"
            "## app\n\n"
            "A sample tool\n\n"
            "### Optional flags\n\n```shell\n"
            "      --endpoint string            The endpoint. (default \"127.0.0.1:9876\")\n"
            "      --json                       Machine-friendly output.\n"
            "      --log-level string           The log level. (default \"info\")\n"
            "      --request-timeout duration   The request timeout. (default 10s)\n"
            "```\n\n"
            "### Subcommands\n\n"
            "- [app alpha](app-alpha.md)\n"
            "- [app version](app-version.md)\n"
            "\n\n");
}

TEST(GenMarkdownTest, BlankLongDescriptionIsLeftOut) {
  SampleTree t;
  t.status->long_desc = " \n\t\u00a0";
  EXPECT_EQ(Page(*t.status).find("### Description"), std::string::npos);
}

TEST(GenMarkdownTest, RegisteredCommandEndsWithJsonOutputSection) {
  SampleTree t;
  OutputRegistry registry;
  registry.registerJsonOutput("app alpha service status", version::VersionJsonOutput());
  std::string text = Page(*t.status, registry);
  const std::string section =
      "### JSON Output\n"
      "The CLI will print the following output in the form of a json object if you run this "
      "command with the `--json` flag. \n\n"
      "#### Example output\n\n```shell\n{\"version\":\"20190905.152225.e2810facc8\"}\n```\n\n"
      "#### Fields\n\n"
      "| Field name | Type | Description |\n"
      "| :--- | :--- | :--- |\n"
      "| `version` | string | Current version of the nimbo executable. |\n";
  ASSERT_GE(text.size(), section.size());
  EXPECT_EQ(text.substr(text.size() - section.size()), section);
}

TEST(GenMarkdownTest, UnrenderableExampleFailsThePage) {
  SampleTree t;
  OutputRegistry registry;
  registry.registerJsonOutput("app alpha service status",
                              std::make_shared<JsonOutput>(JsonOutput{
                                  ExampleValue(), version::VersionJsonOutput()->Fields}));
  EXPECT_EQ(genMarkdown(*t.status, registry).error().text(),
            "failed to generate json response section for command app alpha service status: "
            "failed to render code snippet: StructuredExample is absent");
}

TEST(FilePathTest, JoinsWordsAndReplacesUnderscores) {
  EXPECT_EQ(filePath("nimbo alpha service health-check", ""),
            "nimbo-alpha-service-health-check.md");
  EXPECT_EQ(filePath("nimbo", "out"), "out/nimbo.md");
  EXPECT_EQ(filePath("tool do_it", "/tmp/docs/"), "/tmp/docs/tool-do-it.md");
}

TEST(EscapedTest, ReplacesFiveCharactersOnly) {
  EXPECT_EQ(escaped("a&b'c<d>e\"f `g` é"), "a&amp;b&#39;c&lt;d&gt;e&#34;f `g` é");
}

}  // namespace
}  // namespace nimbo::docgen
