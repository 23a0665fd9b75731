/*
 * Runs the sample tree with the sectioned help installed on its root and compares whole help
 * pages. Each test builds a fresh tree, executes one argument list and reads what was written to
 * the tree's out stream. The cases cover the root page, a group page reached through an unknown
 * subcommand, the required and optional split of create's local flags, hidden required flags,
 * aliases with examples and help topics, and a subtree that keeps the standard layout.
 */
#include "cli/sectioned_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/help.h"
#include "support/sample_tree.h"

namespace nimbo::cli {
namespace {

using testing::SampleTree;

// The inherited flags as printed below every non-root command: the hidden cloud flag is absent,
// and the underscore names show with hyphens after normalization.
constexpr const char* kGlobalFlags =
    "Global flags:\n"
    "      --endpoint string            The endpoint. (default \"127.0.0.1:9876\")\n"
    "      --json                       Machine-friendly output.\n"
    "      --log-level string           The log level. (default \"info\")\n"
    "      --request-timeout duration   The request timeout. (default 10s)\n";

// The sample tree with the sectioned layout installed on its root.
struct SectionedTree : SampleTree {
  // Installed on the root only; the pages of descendants use it too unless a command sets its own,
  // as the last test does.
  SectionedTree() { root->SetHelpFunc(HelpFunc()); }

  std::string PageOf(const std::vector<std::string>& args) {
    // Both help requests and group pages are expected to end without error, so the text written to
    // out is the whole result.
    const auto [cmd, error] = root->ExecuteC(args);
    EXPECT_FALSE(error) << error.text();
    return out.str();
  }
};

TEST(SectionedHelpTest, RootPageListsGlobalFlagsAsOptional) {
  SectionedTree tree;
  // With no arguments the root prints its own page; the root's persistent flags are its local
  // flags here, so they show under Optional and no Global section follows.
  EXPECT_EQ(tree.PageOf({}),
            "Usage:\n"
            "app [command]\n"
            "\n"
            "Available Commands:\n"
            "alpha       Alpha features.\n"
            "help        Help about any command\n"
            "version     Display the version of this tool.\n"
            "\n"
            "Optional Flags:\n"
            "      --endpoint string            The endpoint. (default \"127.0.0.1:9876\")\n"
            "  -h, --help                       help for app\n"
            "      --json                       Machine-friendly output.\n"
            "      --log-level string           The log level. (default \"info\")\n"
            "      --request-timeout duration   The request timeout. (default 10s)\n"
            "\n"
            "Use \"app [command] --help\" for more information about a command.\n");
}

TEST(SectionedHelpTest, GroupPageInheritedByEveryCommandBelow) {
  SectionedTree tree;
  // bogus names no subcommand, yet the result is deployment's page and no error.
  EXPECT_EQ(tree.PageOf({"alpha", "deployment", "bogus"}),
            std::string("Usage:\n"
                        "app alpha deployment [command]\n"
                        "\n"
                        "Available Commands:\n"
                        "create      Start a deployment.\n"
                        "list        List deployments.\n"
                        "\n"
                        "Optional Flags:\n"
                        "  -h, --help   help for deployment\n"
                        "\n") +
                kGlobalFlags +
                "\n"
                "Use \"app alpha deployment [command] --help\" for more information about a "
                "command.\n");
}

TEST(SectionedHelpTest, SplitsRequiredAndOptionalFlags) {
  SectionedTree tree;
  // project-name is given with -p yet still sits under Required Flags, because the split follows
  // the mark and not whether a flag was set. The hidden token flag is absent, and the backquoted
  // NAME in the usage text replaces the type word.
  EXPECT_EQ(tree.PageOf({"alpha", "deployment", "create", "-p", "given", "--help"}),
            std::string("Usage:\n"
                        "app alpha deployment create [flags]\n"
                        "\n"
                        "Required Flags:\n"
                        "  -n, --name NAME             The NAME of the deployment.\n"
                        "  -p, --project-name string   The project name.\n"
                        "\n"
                        "Optional Flags:\n"
                        "      --count int32   How many to start.\n"
                        "  -h, --help          help for create\n"
                        "      --tag strings   Tags of the deployment.\n"
                        "\n") +
                kGlobalFlags);
}

// When every required flag is hidden, the Required section is dropped and Optional follows the
// usage block after a single empty line.
TEST(SectionedHelpTest, OnlyHiddenRequiredFlagsGiveNoRequiredSection) {
  SectionedTree tree;
  ASSERT_FALSE(tree.create->Flags().MarkHidden("name"));
  ASSERT_FALSE(tree.create->Flags().MarkHidden("project-name"));
  const std::string page = tree.PageOf({"alpha", "deployment", "create", "-h"});
  EXPECT_EQ(page.find("Required Flags:"), std::string::npos) << page;
  EXPECT_NE(page.find("\n\nOptional Flags:\n      --count int32"), std::string::npos) << page;
}

TEST(SectionedHelpTest, AliasesExamplesAndHelpTopics) {
  SectionedTree tree;
  // The alias lets "a" reach alpha, and the Aliases line lists the real name first. The concepts
  // command has no run hook, so it appears under Additional help topics rather than Available
  // Commands.
  tree.alpha->aliases = {"a"};
  tree.alpha->example = "app alpha deployment list";
  auto topic = std::make_unique<Command>();
  topic->use = "concepts";
  topic->short_desc = "About the concepts.";
  tree.alpha->AddCommand(std::move(topic));
  EXPECT_EQ(tree.PageOf({"a"}),
            std::string("Usage:\n"
                        "app alpha [command]\n"
                        "\n"
                        "Aliases:\n"
                        "alpha, a\n"
                        "\n"
                        "Examples:\n"
                        "app alpha deployment list\n"
                        "\n"
                        "Available Commands:\n"
                        "deployment  Manage deployments.\n"
                        "service     Query the local service.\n"
                        "\n"
                        "Optional Flags:\n"
                        "  -h, --help   help for alpha\n"
                        "\n") +
                kGlobalFlags +
                "\n"
                "Additional help topics:\n"
                "app alpha concepts About the concepts.\n"
                "\n"
                "Use \"app alpha [command] --help\" for more information about a command.\n");
}

TEST(SectionedHelpTest, ACommandCanKeepTheStandardLayout) {
  SectionedTree tree;
  // StandardHelp set on service overrides the root's layout for status below it; that page opens
  // with the short description and indents the use line.
  tree.service->SetHelpFunc(StandardHelp);
  const std::string page = tree.PageOf({"alpha", "service", "status", "--help"});
  // 43 characters reach just into the indented use line: 24 for the description, two newlines,
  // "Usage:" and a newline, then "  app alph".
  EXPECT_EQ(page.substr(0, 43), "Show the service status.\n\nUsage:\n  app alph");
}

}  // namespace
}  // namespace nimbo::cli
