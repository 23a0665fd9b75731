/*
 * Renders help pages for a sample command tree and compares them whole. PageOf runs the root with
 * the given arguments and returns what the tree's captured output received, so each test builds
 * its own tree. The pages show root flags listed as Flags on the root but as Global Flags on
 * descendants. Each flag section aligns to its own widest entry, and a help function can change
 * flags before calling the standard one.
 */
#include "cli/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sample_tree.h"

namespace nimbo::cli {
namespace {

using testing::SampleTree;

// The root's flags as every descendant sees them; their description column is wider than a small
// command's own Flags section, since each section aligns separately.
constexpr const char* kGlobalFlags =
    "Global Flags:\n"
    "      --endpoint string            The endpoint. (default \"127.0.0.1:9876\")\n"
    "      --json                       Machine-friendly output.\n"
    "      --log-level string           The log level. (default \"info\")\n"
    "      --request-timeout duration   The request timeout. (default 10s)\n";

// An execution error fails the test, but whatever output was gathered is still returned.
std::string PageOf(SampleTree& tree, const std::vector<std::string>& args) {
  const auto [cmd, error] = tree.root->ExecuteC(args);
  EXPECT_FALSE(error) << error.text();
  return tree.out.str();
}

TEST(StandardHelpTest, RootPage) {
  SampleTree tree;
  // With no arguments, the root, which has subcommands, prints its help; here its flags are its
  // own, so they appear under Flags.
  EXPECT_EQ(PageOf(tree, {}),
            "A sample tool\n"
            "\n"
            "Usage:\n"
            "  app [command]\n"
            "\n"
            "Available Commands:\n"
            "  alpha       Alpha features.\n"
            "  help        Help about any command\n"
            "  version     Display the version of this tool.\n"
            "\n"
            "Flags:\n"
            "      --endpoint string            The endpoint. (default \"127.0.0.1:9876\")\n"
            "  -h, --help                       help for app\n"
            "      --json                       Machine-friendly output.\n"
            "      --log-level string           The log level. (default \"info\")\n"
            "      --request-timeout duration   The request timeout. (default 10s)\n"
            "\n"
            "Use \"app [command] --help\" for more information about a command.\n");
}

TEST(StandardHelpTest, GroupPage) {
  SampleTree tree;
  EXPECT_EQ(PageOf(tree, {"alpha"}), std::string("Alpha features.\n"
                                                 "\n"
                                                 "Usage:\n"
                                                 "  app alpha [command]\n"
                                                 "\n"
                                                 "Available Commands:\n"
                                                 "  deployment  Manage deployments.\n"
                                                 "  service     Query the local service.\n"
                                                 "\n"
                                                 "Flags:\n"
                                                 "  -h, --help   help for alpha\n"
                                                 "\n") +
                                         kGlobalFlags +
                                         "\n"
                                         "Use \"app alpha [command] --help\" for more information "
                                         "about a command.\n");
}

TEST(StandardHelpTest, LeafPageWithLongDescriptionAliasesAndExample) {
  SampleTree tree;
  // Trailing spaces and newlines of the long description are trimmed, and it replaces the short
  // description entirely.
  tree.create->long_desc = "Starts a deployment\nand waits for it.  \n\n";
  // Aliases follow the name, separated by commas; the example is copied as is, indentation
  // included.
  tree.create->aliases = {"new", "start"};
  tree.create->example = "  app alpha deployment create -p demo -n one";
  EXPECT_EQ(PageOf(tree, {"alpha", "deployment", "create", "--help"}),
            std::string("Starts a deployment\n"
                        "and waits for it.\n"
                        "\n"
                        "Usage:\n"
                        "  app alpha deployment create [flags]\n"
                        "\n"
                        "Aliases:\n"
                        "  create, new, start\n"
                        "\n"
                        "Examples:\n"
                        "  app alpha deployment create -p demo -n one\n"
                        "\n"
                        "Flags:\n"
                        "      --count int32           How many to start.\n"
                        "  -h, --help                  help for create\n"
                        "  -n, --name NAME             The NAME of the deployment.\n"
                        "  -p, --project-name string   The project name.\n"
                        "      --tag strings           Tags of the deployment.\n"
                        "\n") +
                kGlobalFlags);
}

TEST(StandardHelpTest, HelpTopicsAndPagesWithoutUsage) {
  SampleTree tree;
  auto topic = std::make_unique<Command>();
  topic->use = "concepts";
  topic->short_desc = "About the concepts.";
  // Not runnable and without subcommands, this command is not among Available Commands; it appears
  // under Additional help topics with its full path instead.
  Command* concepts = tree.root->AddCommand(std::move(topic));

  const std::string page = PageOf(tree, {"--help"});
  EXPECT_NE(page.find("\n\nAdditional help topics:\n  app concepts About the concepts.\n\nUse "),
            std::string::npos)
      << page;

  // Neither runnable nor a group: the description alone.
  tree.out.str("");
  // Help on such a command prints the description followed by an empty line and no usage.
  concepts->Help();
  EXPECT_EQ(tree.out.str(), "About the concepts.\n\n");
}

TEST(StandardHelpTest, AHelpFunctionCanHideAFlagBeforeRendering) {
  SampleTree tree;
  // Keeps the standard function so the wrapper can change flags first and then delegate.
  HelpFunction standard = tree.version->HelpFunc();
  tree.version->SetHelpFunc([standard](Command& cmd, const std::vector<std::string>& args) {
    // The lookup through the command's flags finds the root's endpoint flag; once hidden, it drops
    // out of Global Flags while the remaining global flags keep their wide column.
    if (Flag* flag = cmd.Flags().Lookup("endpoint")) flag->hidden = true;
    standard(cmd, args);
  });
  EXPECT_EQ(PageOf(tree, {"version", "--help"}),
            "Display the version of this tool.\n"
            "\n"
            "Usage:\n"
            "  app version [flags]\n"
            "\n"
            "Flags:\n"
            "  -h, --help   help for version\n"
            "\n"
            "Global Flags:\n"
            "      --json                       Machine-friendly output.\n"
            "      --log-level string           The log level. (default \"info\")\n"
            "      --request-timeout duration   The request timeout. (default 10s)\n");
}

}  // namespace
}  // namespace nimbo::cli
