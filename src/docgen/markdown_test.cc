#include "docgen/markdown.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "cmds/version/json_output.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace nimbo::docgen {
namespace {

namespace version = cmds::version;

// tool (persistent --verbose, hidden --secret)
//   group: long description; run-me (required, optional and hidden flags, example), quiet (no
//          flags), a hidden and a deprecated command
//   topic: neither runnable nor a parent (a help topic)
//   empty-group: only a hidden child
struct Tree {
  std::unique_ptr<cli::Command> root = std::make_unique<cli::Command>();
  cli::Command* group = nullptr;
  cli::Command* run_me = nullptr;
  cli::Command* quiet = nullptr;
  bool verbose = false, secret = false, internal = false;
  std::string name;
  int32_t count = 0;

  Tree() {
    auto run = [](cli::Command&, const std::vector<std::string>&) { return Error(); };
    root->use = "tool";
    root->short_desc = "The tool";
    root->PersistentFlags().BoolVar(&verbose, "verbose", "v", false, "Talk more.");
    root->PersistentFlags().BoolVar(&secret, "secret", "", false, "Hidden switch.");
    (void)root->PersistentFlags().MarkHidden("secret");

    auto g = std::make_unique<cli::Command>();
    g->use = "group";
    g->short_desc = "Tom & Jerry's <group>";
    g->long_desc = "  Say \"hi\".\n";
    auto r = std::make_unique<cli::Command>();
    r->use = "run-me";
    r->short_desc = "Runs it.";
    r->example = "tool group run-me -n x";
    r->run = run;
    r->Flags().StringVar(&name, "name", "n", "", "The name.");
    (void)r->MarkFlagRequired("name");
    r->Flags().Int32Var(&count, "count", "", 3, "How many.");
    r->Flags().BoolVar(&internal, "internal", "", false, "Hidden.");
    (void)r->Flags().MarkHidden("internal");
    auto q = std::make_unique<cli::Command>();
    q->use = "quiet";
    q->short_desc = "Quiet.";
    q->run = run;
    auto hidden_cmd = std::make_unique<cli::Command>();
    hidden_cmd->use = "secret-cmd";
    hidden_cmd->hidden = true;
    hidden_cmd->run = run;
    auto old = std::make_unique<cli::Command>();
    old->use = "old";
    old->deprecated = "use quiet";
    old->run = run;
    run_me = g->AddCommand(std::move(r));
    quiet = g->AddCommand(std::move(q));
    g->AddCommand(std::move(hidden_cmd));
    g->AddCommand(std::move(old));
    group = root->AddCommand(std::move(g));

    auto topic = std::make_unique<cli::Command>();
    topic->use = "topic";
    topic->short_desc = "About things.";
    root->AddCommand(std::move(topic));
    auto empty_group = std::make_unique<cli::Command>();
    empty_group->use = "empty-group";
    auto only_hidden = std::make_unique<cli::Command>();
    only_hidden->use = "inner";
    only_hidden->hidden = true;
    only_hidden->run = run;
    empty_group->AddCommand(std::move(only_hidden));
    root->AddCommand(std::move(empty_group));
  }
};

std::string Page(cli::Command& cmd, const OutputRegistry& registry = {}) {
  Result<std::string> text = genMarkdown(cmd, registry);
  EXPECT_TRUE(text.ok()) << text.error().text();
  return text.ok() ? *text : "";
}

TEST(GenMarkdownTest, LeafPageHasUsageExampleAndThreeFlagSections) {
  Tree t;
  EXPECT_EQ(Page(*t.run_me),
            "[//]: # (Auto generated - DO NOT EDIT!)\n"
            "## tool group run-me\n\n"
            "Runs it.\n\n"
            "```shell\ntool group run-me [flags]\n```\n\n"
            "### Examples\n\n```shell\ntool group run-me -n x\n```\n\n"
            "### Required flags\n\n```shell\n"
            "  -n, --name string   The name.\n"
            "```\n\n"
            "### Optional flags\n\n```shell\n"
            "      --count int32   How many. (default 3)\n"
            "```\n\n"
            "### Global flags\n\n```shell\n"
            "  -v, --verbose   Talk more.\n"
            "```\n\n");
}

TEST(GenMarkdownTest, CommandWithoutOwnFlagsHasPlainUsageAndOnlyGlobalSection) {
  Tree t;
  EXPECT_EQ(Page(*t.quiet),
            "[//]: # (Auto generated - DO NOT EDIT!)\n"
            "## tool group quiet\n\n"
            "Quiet.\n\n"
            "```shell\ntool group quiet\n```\n\n"
            "### Global flags\n\n```shell\n"
            "  -v, --verbose   Talk more.\n"
            "```\n\n");
}

TEST(GenMarkdownTest, GroupPageEscapesTextsAndLinksVisibleChildrenByName) {
  Tree t;
  EXPECT_EQ(Page(*t.group),
            "[//]: # (Auto generated - DO NOT EDIT!)\n"
            "## tool group\n\n"
            "Tom &amp; Jerry&#39;s &lt;group&gt;\n\n"
            "### Description\n\n  Say &#34;hi&#34;.\n\n\n"
            "### Global flags\n\n```shell\n"
            "  -v, --verbose   Talk more.\n"
            "```\n\n"
            "### Subcommands\n\n"
            "- [tool group quiet](tool-group-quiet.md)\n"
            "- [tool group run-me](tool-group-run-me.md)\n"
            "\n\n");
}

TEST(GenMarkdownTest, RootListsItsPersistentFlagsAsOptional) {
  Tree t;
  EXPECT_EQ(Page(*t.root),
            "[//]: # (Auto generated - DO NOT EDIT!)\n"
            "## tool\n\n"
            "The tool\n\n"
            "### Optional flags\n\n```shell\n"
            "  -v, --verbose   Talk more.\n"
            "```\n\n"
            "### Subcommands\n\n"
            "- [tool group](tool-group.md)\n"
            "\n\n");
}

TEST(GenMarkdownTest, BlankLongDescriptionIsLeftOut) {
  Tree t;
  t.quiet->long_desc = " \n\t\u00a0";
  EXPECT_EQ(Page(*t.quiet).find("### Description"), std::string::npos);
}

TEST(GenMarkdownTest, RegisteredCommandEndsWithJsonOutputSection) {
  Tree t;
  OutputRegistry registry;
  registry.registerJsonOutput("tool group quiet", version::VersionJsonOutput());
  std::string text = Page(*t.quiet, registry);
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
  Tree t;
  OutputRegistry registry;
  registry.registerJsonOutput(
      "tool group quiet", std::make_shared<JsonOutput>(
                              JsonOutput{ExampleValue(), version::VersionJsonOutput()->Fields}));
  EXPECT_EQ(genMarkdown(*t.quiet, registry).error().text(),
            "failed to generate json response section for command tool group quiet: failed to "
            "render code snippet: StructuredExample is absent");
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

TEST(GenMarkdownTreeTest, WritesPagesOfVisibleCommandsOnly) {
  Tree t;
  testing::TempDir dir;
  ASSERT_EQ(genMarkdownTree(*t.root, dir.path(), {}).text(), "");
  for (const char* written :
       {"tool.md", "tool-group.md", "tool-group-run-me.md", "tool-group-quiet.md"}) {
    EXPECT_TRUE(Exists(dir.path() + "/" + written)) << written;
  }
  for (const char* skipped : {"tool-topic.md", "tool-empty-group.md", "tool-empty-group-inner.md",
                              "tool-group-secret-cmd.md", "tool-group-old.md"}) {
    EXPECT_FALSE(Exists(dir.path() + "/" + skipped)) << skipped;
  }
  EXPECT_EQ(testing::ReadFileOrFail(dir.path() + "/tool-group-quiet.md"), Page(*t.quiet));
}

TEST(GenMarkdownTreeTest, FailureKeepsPagesOfDescendantsWrittenBefore) {
  Tree t;
  testing::TempDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(dir.path() + "/tool-group.md"));
  EXPECT_EQ(genMarkdownTree(*t.root, dir.path(), {}).text(),
            "open " + dir.path() + "/tool-group.md: is a directory");
  EXPECT_TRUE(Exists(dir.path() + "/tool-group-quiet.md"));
  EXPECT_TRUE(Exists(dir.path() + "/tool-group-run-me.md"));
  EXPECT_FALSE(Exists(dir.path() + "/tool.md"));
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
