/*
 * Tests that a command line is resolved from the root (leading words pick the command, flags of
 * every level are parsed, hooks run in order) and how help, errors, silencing and deprecation
 * notices come out. They also test the tree itself: names, paths, listing widths, the split of
 * local and inherited flags, availability, and children made on demand. Most tests build a fresh
 * SampleTree, so recorded calls, flag variables and captured output start empty. Expected help
 * output is not written out but compared with HelpPage, which prints the same page through a fresh
 * tree.
 */
#include "cli/command.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/help.h"
#include "cli/required.h"
#include "support/sample_tree.h"

namespace nimbo::cli {
namespace {

using testing::SampleTree;

using Args = std::vector<std::string>;
using Calls = std::vector<std::string>;

// Used in failure messages and to build expected command paths; an empty list joins to "".
std::string Join(const Args& args) { return fmt::format("{}", fmt::join(args, " ")); }

// The standard help page of the command at `path`, as a fresh tree prints it.
std::string HelpPage(const Args& path) {
  SampleTree tree;
  Args args = path;
  // Appending --help makes ExecuteC print the page of the command the path names; an empty path
  // gives the root's page. The result is ignored, only the captured output is returned.
  args.push_back("--help");
  (void)tree.root->ExecuteC(args);
  return tree.out.str();
}

// The recorded calls show that only the nearest persistent_pre_run runs, then pre_run, then run.
// Each gets the positional arguments left after the command words and flags are removed.
TEST(CommandExecuteTest, RunsTheNamedCommandAfterItsHooks) {
  struct Case {
    Args args;
    Calls calls;
  };
  // Root flags before the command word are skipped when finding it, and so is "-v BASIC", a flag
  // of list. After "--" the word "--json" is positional. "version" after list stays an argument
  // because list has no such child. Empty values ("-p=", "--token" "") still let create run.
  const Case cases[] = {
      {{"version"}, {"root-hook version", "run version"}},
      {{"version", "extra", "words"}, {"root-hook version extra words", "run version extra words"}},
      {{"--json", "version"}, {"root-hook version", "run version"}},
      {{"--log-level", "debug", "version"}, {"root-hook version", "run version"}},
      {{"alpha", "service", "status"}, {"service-hook status", "run status"}},
      {{"alpha", "deployment", "list", "--", "--json"},
       {"root-hook list --json", "run list --json"}},
      {{"alpha", "deployment", "list", "version"}, {"root-hook list version", "run list version"}},
      {{"-v", "BASIC", "alpha", "deployment", "list"}, {"root-hook list", "run list"}},
      {{"alpha", "deployment", "create", "-p", "x", "-n", "y", "--token", "t"},
       {"root-hook create", "pre create", "run create"}},
      {{"alpha", "deployment", "create", "-p=", "--name=", "--token", ""},
       {"root-hook create", "pre create", "run create"}},
      {{"internal"}, {"root-hook internal", "run internal"}},
  };
  for (const auto& c : cases) {
    SampleTree tree;
    const auto [cmd, error] = tree.root->ExecuteC(c.args);
    EXPECT_FALSE(error) << Join(c.args) << ": " << error.text();
    EXPECT_EQ(tree.calls, c.calls) << Join(c.args);
    // A successful run prints nothing.
    EXPECT_EQ(tree.out.str(), "") << Join(c.args);
  }
}

// One command line fills flags from three levels. "--log_level" reaches log-level through the
// tree's normalisation. "1m30s" parses to 90 seconds and "0x10" to page size 16.
TEST(CommandExecuteTest, FillsFlagsOfEveryLevel) {
  SampleTree tree;
  const auto [cmd, error] =
      tree.root->ExecuteC({"--log_level=debug", "alpha", "deployment", "list", "--request_timeout",
                           "1m30s", "--json", "-v", "BASIC", "--page-size", "0x10"});
  ASSERT_FALSE(error) << error.text();
  EXPECT_EQ(cmd, tree.list);
  EXPECT_EQ(tree.log_level, "debug");
  EXPECT_EQ(tree.request_timeout, std::chrono::seconds(90));
  EXPECT_TRUE(tree.json);
  EXPECT_EQ(tree.view, "BASIC");
  EXPECT_EQ(tree.page_size, 16);
  // The root's persistent json is found through list's Flags(), and it is marked changed there.
  EXPECT_TRUE(tree.list->Flags().Lookup("json")->changed);
}

TEST(CommandExecuteTest, AFlagValueNamedLikeACommandStaysAValue) {
  SampleTree tree;
  // The first "version" is taken as the value of --endpoint, so only the second one names the
  // command.
  const auto [cmd, error] = tree.root->ExecuteC({"--endpoint", "version", "version"});
  ASSERT_FALSE(error) << error.text();
  EXPECT_EQ(cmd, tree.version);
  EXPECT_EQ(tree.endpoint, "version");
  EXPECT_EQ(tree.calls, (Calls{"root-hook version", "run version"}));
}

// A group without run, an unknown word below a group, and any help flag all print a page and
// return no error, and no hook runs. The page shown is that of the deepest command found, even
// when a positional ("x") follows -h.
TEST(CommandExecuteTest, GroupsAndHelpRequestsPrintHelpAndSucceed) {
  struct Case {
    Args args;
    Args page;  // path of the command whose page is printed
  };
  const Case cases[] = {
      {{}, {}},
      {{"alpha"}, {"alpha"}},
      {{"alpha", "bogus"}, {"alpha"}},
      {{"alpha", "deployment", "bogus", "--json"}, {"alpha", "deployment"}},
      {{"version", "-h"}, {"version"}},
      {{"--log-level", "verbose", "version", "--help"}, {"version"}},
      {{"alpha", "deployment", "create", "-h", "x"}, {"alpha", "deployment", "create"}},
  };
  for (const auto& c : cases) {
    SampleTree tree;
    const auto [cmd, error] = tree.root->ExecuteC(c.args);
    EXPECT_FALSE(error) << Join(c.args) << ": " << error.text();
    // The expected path is "app" followed by the page's path, e.g. {"alpha", "deployment"} gives
    // "app alpha deployment".
    EXPECT_EQ(cmd->CommandPath(), Join(Args{"app"}) + (c.page.empty() ? "" : " " + Join(c.page)));
    EXPECT_EQ(tree.calls, Calls{}) << Join(c.args);
    EXPECT_EQ(tree.out.str(), HelpPage(c.page)) << Join(c.args);
  }
}

// Suggestions cover typos (versoin), case (VERSION) and prefixes (ver, al, a). Hidden commands and
// the help command are never suggested. The last word's newline appears escaped as \n in the
// message.
TEST(CommandExecuteTest, UnknownCommandAfterTheRootSuggestsCloseNames) {
  struct Case {
    std::string word;
    std::string error;
  };
  const Case cases[] = {
      {"versoin", "unknown command \"versoin\" for \"app\"\n\nDid you mean this?\n\tversion\n"},
      {"VERSION", "unknown command \"VERSION\" for \"app\"\n\nDid you mean this?\n\tversion\n"},
      {"ver", "unknown command \"ver\" for \"app\"\n\nDid you mean this?\n\tversion\n"},
      {"al", "unknown command \"al\" for \"app\"\n\nDid you mean this?\n\talpha\n"},
      {"a", "unknown command \"a\" for \"app\"\n\nDid you mean this?\n\talpha\n"},
      {"bogus", "unknown command \"bogus\" for \"app\""},
      {"interna", "unknown command \"interna\" for \"app\""},  // hidden: never suggested
      {"hel", "unknown command \"hel\" for \"app\""},          // nor is the help command
      {"caf\xC3\xA9\n", "unknown command \"caf\xC3\xA9\\n\" for \"app\""},
  };
  for (const auto& c : cases) {
    SampleTree tree;
    // Flags around the unknown word are not parsed: json stays false and the root is returned.
    // Nothing is printed because these trees keep errors silenced;
    // PrintsErrorAndUsageUnlessSilenced turns that off.
    const auto [cmd, error] = tree.root->ExecuteC({"--json", c.word, "--log-level", "debug"});
    EXPECT_EQ(error.text(), c.error);
    EXPECT_EQ(cmd, tree.root.get());
    EXPECT_FALSE(tree.json) << "flags are not parsed when no command is found";
    EXPECT_EQ(tree.calls, Calls{});
    EXPECT_EQ(tree.out.str() + tree.err.str(), "");
  }
}

// The returned command is the one whose flags failed to parse. Flags before the bad one keep their
// values, and no hook runs.
TEST(CommandExecuteTest, ReturnsFlagErrorsOfTheSettledCommand) {
  struct Case {
    Args args;
    std::string command;
    std::string error;
    bool json;  // flags before the bad one are in effect
  };
  // The first two cases match an unknown flag without "=" taking the next word. In the first,
  // "version" is consumed, so the root parses and --json is set first. In the second, "--json" is
  // consumed, so version parses --bogus first and json stays false.
  const Case cases[] = {
      {{"--json", "--bogus", "version"}, "app", "unknown flag: --bogus", true},
      {{"--bogus", "--json", "version"}, "app version", "unknown flag: --bogus", false},
      {{"version", "--json", "-x"}, "app version", "unknown shorthand flag: 'x' in -x", true},
      {{"version", "--request-timeout", "abc"},
       "app version",
       R"(invalid argument "abc" for "--request-timeout" flag: time: invalid duration "abc")",
       false},
      {{"version", "--endpoint"}, "app version", "flag needs an argument: --endpoint", false},
      {{"alpha", "deployment", "list", "--page-size", "abc"},
       "app alpha deployment list",
       R"(invalid argument "abc" for "--page-size" flag: strconv.ParseInt: parsing "abc": invalid syntax)",
       false},
      {{"alpha", "---json"}, "app alpha", "bad flag syntax: ---json", false},
  };
  for (const auto& c : cases) {
    SampleTree tree;
    const auto [cmd, error] = tree.root->ExecuteC(c.args);
    EXPECT_EQ(error.text(), c.error) << Join(c.args);
    EXPECT_EQ(cmd->CommandPath(), c.command) << Join(c.args);
    EXPECT_EQ(tree.json, c.json) << Join(c.args);
    EXPECT_EQ(tree.calls, Calls{}) << Join(c.args);
    EXPECT_EQ(tree.out.str() + tree.err.str(), "") << Join(c.args);
  }
}

// The required-flag check runs after the persistent hook and pre_run but before run. The missing
// names are listed alphabetically, and a flag given an empty value counts as set. "-p" is the
// shorthand of project-name.
TEST(CommandExecuteTest, ChecksRequiredFlagsAfterThePreRunSteps) {
  struct Case {
    Args flags;
    std::string error;
  };
  const Case cases[] = {
      {{}, R"(required flag(s) "name", "project-name", "token" not set)"},
      {{"-p", "x", "--token=t"}, R"(required flag(s) "name" not set)"},
      {{"--name", "", "--token", ""}, R"(required flag(s) "project-name" not set)"},
  };
  for (const auto& c : cases) {
    SampleTree tree;
    Args args = {"alpha", "deployment", "create"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const auto [cmd, error] = tree.root->ExecuteC(args);
    EXPECT_EQ(error.text(), c.error);
    EXPECT_EQ(error.kind(), Error::Kind::kRequiredFlagsMissing);
    EXPECT_EQ(cmd, tree.create);
    EXPECT_EQ(tree.calls, (Calls{"root-hook create", "pre create"}));
    std::vector<std::string> unset;
    // The message is rebuilt from UnsetRequiredFlags to check that it lists the same flags in the
    // same order.
    for (const Flag* flag : UnsetRequiredFlags(tree.create->Flags())) unset.push_back(flag->name);
    EXPECT_EQ(fmt::format("required flag(s) \"{}\" not set", fmt::join(unset, "\", \"")), c.error);
  }

  // An error from pre_run is returned as it is and ends the run before the required-flag check.
  // "bad enum" comes back even though no required flag is given.
  SampleTree tree;
  tree.create_pre_run_error = Error::New("bad enum");
  const auto [cmd, error] = tree.root->ExecuteC({"alpha", "deployment", "create"});
  EXPECT_EQ(error.text(), "bad enum");
  EXPECT_EQ(tree.calls, (Calls{"root-hook create", "pre create"}));
}

// The replaced root hook records nothing, so the calls come only from the second run. There
// service's hook is nearest and the failing root hook is skipped.
TEST(CommandExecuteTest, OnlyTheNearestPersistentPreRunRuns) {
  SampleTree tree;
  tree.root->persistent_pre_run = [](Command&, const Args&) { return Error::New("root hook"); };
  EXPECT_EQ(tree.root->ExecuteC({"version"}).error.text(), "root hook");
  EXPECT_FALSE(tree.root->ExecuteC({"alpha", "service", "status", "x"}).error);
  EXPECT_EQ(tree.calls, (Calls{"service-hook status x", "run status x"}));
}

// The help flag is added lazily, only to the command that executes. Its usage text is built from
// that command's name, and it is the same Flag object in Flags() and LocalFlags().
TEST(CommandExecuteTest, AddsTheHelpFlagOnlyToTheExecutedCommand) {
  SampleTree tree;
  ASSERT_FALSE(tree.root->ExecuteC({"alpha", "deployment", "list", "--page-size", "3"}).error);
  const Flag* help = tree.list->Flags().Lookup("help");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->shorthand, "h");
  EXPECT_EQ(help->usage, "help for list");
  EXPECT_EQ(tree.list->LocalFlags().Lookup("help"), help);
  for (Command* other : {tree.root.get(), tree.alpha, tree.deployment, tree.create}) {
    EXPECT_EQ(other->Flags().Lookup("help"), nullptr) << other->Name();
  }
}

// The help command runs the root's persistent hook like any command, then prints the page of the
// path it names, identical to "--help" on that path. With no path it prints the root's page; "help
// help" prints its own page.
TEST(CommandExecuteTest, HelpCommandShowsTheNamedCommandsPage) {
  SampleTree tree;
  const auto [cmd, error] = tree.root->ExecuteC({"help", "alpha", "deployment"});
  ASSERT_FALSE(error);
  EXPECT_EQ(cmd->Name(), "help");
  EXPECT_EQ(tree.out.str(), HelpPage({"alpha", "deployment"}));
  EXPECT_EQ(tree.calls, (Calls{"root-hook help alpha deployment"}));

  SampleTree bare;
  ASSERT_FALSE(bare.root->ExecuteC({"help"}).error);
  EXPECT_EQ(bare.out.str(), HelpPage({}));

  SampleTree self;
  ASSERT_FALSE(self.root->ExecuteC({"help", "help"}).error);
  EXPECT_EQ(self.out.str(),
            "Help provides help for any command in the application.\n"
            "Simply type app help [path to command] for full details.\n\n"
            "Usage:\n  app help [command] [flags]\n\n"
            "Flags:\n  -h, --help   help for help\n\n"
            "Global Flags:\n"
            "      --endpoint string            The endpoint. (default \"127.0.0.1:9876\")\n"
            "      --json                       Machine-friendly output.\n"
            "      --log-level string           The log level. (default \"info\")\n"
            "      --request-timeout duration   The request timeout. (default 10s)\n");
}

TEST(CommandExecuteTest, HelpCommandReportsUnknownTopicsWithTheRootUsage) {
  SampleTree tree;
  // Unknown topics do not fail. Each word is shown in backticks, except a word holding a backtick,
  // which is double-quoted. The root's usage follows.
  const auto [cmd, error] = tree.root->ExecuteC({"help", "bogus", "a`b"});
  ASSERT_FALSE(error);
  EXPECT_EQ(tree.out.str(), "Unknown help topic [`bogus` \"a`b\"]\n" + UsageString(*tree.root));
}

// With silencing off, an unknown command writes "Error: ..." and a hint to run the root's --help
// to the error stream only. A flag error writes the error there and the command's usage plus a
// blank line to the output.
TEST(CommandExecuteTest, PrintsErrorAndUsageUnlessSilenced) {
  SampleTree tree;
  tree.root->SetSilenceErrors(false);
  tree.root->SetSilenceUsage(false);
  EXPECT_TRUE(tree.root->ExecuteC({"versoin"}).error);
  EXPECT_EQ(tree.err.str(),
            "Error: unknown command \"versoin\" for \"app\"\n\nDid you mean this?\n\tversion\n\n"
            "Run 'app --help' for usage.\n");
  EXPECT_EQ(tree.out.str(), "");

  // The same tree is reused, so the captured buffers are cleared between runs.
  tree.err.str("");
  EXPECT_TRUE(tree.root->ExecuteC({"version", "--bogus"}).error);
  EXPECT_EQ(tree.err.str(), "Error: unknown flag: --bogus\n");
  EXPECT_EQ(tree.out.str(), UsageString(*tree.version) + "\n");

  tree.err.str("");
  tree.out.str("");
  // Silencing set on the failing command alone suppresses both reports, while the root stays
  // unsilenced.
  tree.version->SetSilenceErrors(true);
  tree.version->SetSilenceUsage(true);
  EXPECT_TRUE(tree.root->ExecuteC({"version", "--bogus"}).error);
  EXPECT_EQ(tree.err.str() + tree.out.str(), "");
}

// A deprecated command still runs, after its notice. The flag notice is printed after a successful
// parse. The command is no longer available, and so it is not suggested for "versio".
TEST(CommandExecuteTest, DeprecatedCommandsAndFlagsPrintNotices) {
  SampleTree tree;
  tree.version->deprecated = "use info instead";
  ASSERT_FALSE(tree.root->PersistentFlags().MarkDeprecated("endpoint", "it is ignored"));
  ASSERT_FALSE(tree.root->ExecuteC({"version", "--endpoint", "x"}).error);
  EXPECT_EQ(tree.out.str(),
            "Command \"version\" is deprecated, use info instead\n"
            "Flag --endpoint has been deprecated, it is ignored\n");
  EXPECT_EQ(tree.calls, (Calls{"root-hook version", "run version"}));
  EXPECT_FALSE(tree.version->IsAvailableCommand());
  EXPECT_EQ(tree.root->ExecuteC({"versio"}).error.text(), "unknown command \"versio\" for \"app\"");
}

TEST(CommandExecuteTest, ExecutingAChildRunsFromTheRoot) {
  SampleTree tree;
  // Execution always starts at the root, so a word is looked up from the top even when called on a
  // deep child.
  const auto [cmd, error] = tree.status->ExecuteC({"version"});
  ASSERT_FALSE(error);
  EXPECT_EQ(cmd, tree.version);
}

// The only requirement is that some command is returned. Errors are allowed, including for a
// 100,000-character word used as a command, a flag value or a shorthand.
TEST(CommandExecuteTest, SurvivesOddArguments) {
  const std::string big(100'000, 'x');
  const Args cases[] = {
      {""},
      {"-"},
      {"--"},
      {"="},
      {"-="},
      {"--="},
      {"\xff\xfe"},
      {"--\xff", "version"},
      {big},
      {"alpha", big},
      {"--endpoint=" + big, "version"},
      {"-" + big},
      {"version", "--", "--bogus"},
      {"--log-level"},
      {"alpha", "deployment", "create", "-p"},
  };
  for (const auto& args : cases) {
    SampleTree tree;
    const auto [cmd, error] = tree.root->ExecuteC(args);
    EXPECT_NE(cmd, nullptr);
  }
}

// A command attached after the global normalisation function was installed gets it through
// AddCommand. Its "dry_run" flag is then reachable as --dry-run.
TEST(CommandTreeTest, NormalisationReachesCommandsAddedLater) {
  SampleTree tree;
  auto extra = std::make_unique<Command>();
  extra->use = "extra";
  bool dry_run = false;
  extra->Flags().BoolVar(&dry_run, "dry_run", "", false, "");
  extra->run = [](Command&, const Args&) { return Error(); };
  tree.alpha->AddCommand(std::move(extra));
  ASSERT_FALSE(tree.root->ExecuteC({"alpha", "extra", "--dry-run"}).error);
  EXPECT_TRUE(dry_run);
  ASSERT_NE(tree.root->PersistentFlags().Lookup("log-level"), nullptr);
  // Looking up the underscore spelling finds the flag, now registered under the dashed name.
  EXPECT_EQ(tree.root->PersistentFlags().Lookup("log_level")->name, "log-level");
}

// Name is the first word of use. UseLine adds " [flags]" only when use does not already contain
// it. NamePadding is at least 11 and otherwise the longest sibling name: "a-rather-long-name" has
// 18 characters, so service's padding also becomes 18.
TEST(CommandTreeTest, NamesPathsAndPaddings) {
  SampleTree tree;
  EXPECT_EQ(tree.create->Name(), "create");
  EXPECT_EQ(tree.create->CommandPath(), "app alpha deployment create");
  EXPECT_EQ(tree.create->UseLine(), "app alpha deployment create [flags]");
  EXPECT_EQ(&tree.create->Root(), tree.root.get());
  EXPECT_EQ(tree.create->NamePadding(), 11u);

  auto cmd = std::make_unique<Command>();
  cmd->use = "a-rather-long-name [flags] <id>";
  cmd->aliases = {"arln", "long"};
  Command* added = tree.alpha->AddCommand(std::move(cmd));
  EXPECT_EQ(added->Name(), "a-rather-long-name");
  EXPECT_EQ(added->NameAndAliases(), "a-rather-long-name, arln, long");
  EXPECT_EQ(added->UseLine(), "app alpha a-rather-long-name [flags] <id>");
  EXPECT_EQ(added->NamePadding(), 18u);
  // "app alpha " is 10 characters plus the 18 of the name.
  EXPECT_EQ(added->CommandPathPadding(), 28u);  // "app alpha a-rather-long-name"
  EXPECT_EQ(tree.service->NamePadding(), 18u);

  std::vector<std::string> names;
  for (const Command* child : tree.alpha->Commands()) names.push_back(child->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"a-rather-long-name", "deployment", "service"}));

  added->run = [](Command&, const Args&) { return Error(); };
  // The alias "long" finds the added command.
  const auto [found, error] = tree.root->ExecuteC({"alpha", "long"});
  EXPECT_EQ(found, added);
}

// On the root, the persistent flags are local, and the list shows them in name order. Help is
// absent from list's local flags because nothing has executed yet.
TEST(CommandTreeTest, LocalAndInheritedFlagsSplitByOwnership) {
  SampleTree tree;
  auto names = [](FlagSet& set) {
    std::vector<std::string> out;
    set.VisitAll([&](Flag& flag) { out.push_back(flag.name); });
    return out;
  };
  const std::vector<std::string> globals = {"cloud", "endpoint", "json", "log-level",
                                            "request-timeout"};
  EXPECT_EQ(names(tree.root->LocalFlags()), globals);
  EXPECT_EQ(names(tree.root->InheritedFlags()), std::vector<std::string>{});
  EXPECT_EQ(names(tree.list->LocalFlags()), (std::vector<std::string>{"page-size", "view"}));
  EXPECT_EQ(names(tree.list->InheritedFlags()), globals);
  // An inherited flag is the ancestor's own Flag object.
  EXPECT_EQ(tree.list->InheritedFlags().Lookup("json"),
            tree.root->PersistentFlags().Lookup("json"));

  // A persistent flag of a group is inherited below it and shadows the root's.
  std::string endpoint;
  // A persistent flag added to service after construction is found below it in place of the root's
  // endpoint. It is service's only local flag.
  tree.service->PersistentFlags().StringVar(&endpoint, "endpoint", "", "", "");
  EXPECT_EQ(tree.status->Flags().Lookup("endpoint"),
            tree.service->PersistentFlags().Lookup("endpoint"));
  EXPECT_EQ(names(tree.service->LocalFlags()), std::vector<std::string>{"endpoint"});
}

// A command with no run and no children is a help topic, not an available command, which gives the
// root a help subcommand.
TEST(CommandTreeTest, AvailabilityOfCommands) {
  SampleTree tree;
  auto topic = std::make_unique<Command>();
  topic->use = "concepts";
  Command* concepts = tree.root->AddCommand(std::move(topic));
  EXPECT_TRUE(concepts->IsAdditionalHelpTopicCommand());
  EXPECT_FALSE(concepts->IsAvailableCommand());
  EXPECT_TRUE(tree.root->HasHelpSubCommands());
  EXPECT_FALSE(tree.alpha->IsAdditionalHelpTopicCommand());
  EXPECT_TRUE(tree.alpha->IsAvailableCommand());
  EXPECT_TRUE(tree.alpha->HasAvailableSubCommands());

  // Hiding status leaves service with no available child, but status is still runnable, so service
  // is no topic either.
  tree.status->hidden = true;
  EXPECT_FALSE(tree.service->IsAvailableCommand()) << "a group of hidden commands is not offered";
  EXPECT_FALSE(tree.service->IsAdditionalHelpTopicCommand()) << "its runnable child is no topic";
}

TEST(CommandTreeTest, HelpListsTheAvailableCommandsAndTheHelpCommand) {
  SampleTree tree;
  // The help command exists only after a run, so the tree is executed first.
  ASSERT_FALSE(tree.root->ExecuteC({"version"}).error);  // attaches the help command
  const Command* help = tree.root->Find({"help"}).command;
  ASSERT_EQ(help->Name(), "help");
  EXPECT_FALSE(help->IsAvailableCommand());
  EXPECT_TRUE(help->IsListedInHelp());
  EXPECT_TRUE(tree.version->IsListedInHelp());
  EXPECT_TRUE(tree.alpha->IsListedInHelp());
  EXPECT_FALSE(tree.root->Find({"internal"}).command->IsListedInHelp()) << "hidden";
  tree.version->deprecated = "use alpha";
  EXPECT_FALSE(tree.version->IsListedInHelp());
}

// app -> {alpha -> {deployment -> list, service}, version}, where the topic `service` and the
// group `deployment` are long enough that alpha's listing widths depend on how they are attached.
// With `defer`, alpha's children are left to a maker that counts its runs, declared available
// when `list` runs (otherwise alpha is a help topic); without, the tree is built bottom-up.
struct DeferTree {
  // The maker builds the same subtree in both modes. made counts its runs so tests can tell when
  // deferred children were built.
  DeferTree(bool defer, bool list_runs) {
    auto make_alpha_children = [this, list_runs] {
      ++made;
      auto list = std::make_unique<Command>();
      list->use = "list";
      if (list_runs) list->run = [](Command&, const Args&) -> Error { return {}; };
      auto deployment = std::make_unique<Command>();
      deployment->use = "deployment-with-a-long-name";
      deployment->AddCommand(std::move(list));
      auto service = std::make_unique<Command>();
      service->use = "service";
      service->short_desc = "A help topic.";
      std::vector<std::unique_ptr<Command>> children;
      children.push_back(std::move(deployment));
      children.push_back(std::move(service));
      return children;
    };
    auto alpha = std::make_unique<Command>();
    alpha->use = "alpha";
    if (defer) {
      // any_available must match the built children: deployment counts as available only through a
      // runnable list.
      alpha->DeferChildren(make_alpha_children, /*any_available=*/list_runs);
    } else {
      // Eagerly, alpha's children are attached before alpha joins the root, the bottom-up order
      // that deferral reproduces.
      for (auto& child : make_alpha_children()) alpha->AddCommand(std::move(child));
    }
    auto version = std::make_unique<Command>();
    version->use = "version";
    version->run = [](Command&, const Args&) -> Error { return {}; };
    root->use = "app";
    root->AddCommand(std::move(alpha));
    root->AddCommand(std::move(version));
    root->SetOut(&out);
    root->SetErr(&out);
  }

  std::unique_ptr<Command> root = std::make_unique<Command>();
  int made = 0;
  std::ostringstream out;
};

// Children are made only when a path reaches alpha. The root's page, a run of version and a
// root-level typo leave them unmade. When list does not run, whether alpha is a help topic depends
// on its children, so even the root's page makes them.
TEST(CommandTreeTest, DeferredChildrenAreMadeOnlyWhenReachedAndShowAsIfAttachedAtOnce) {
  struct Case {
    Args args;
    bool list_runs;
    int made;
  };
  const Case cases[] = {
      {{"version"}, true, 0},
      {{"version", "--help"}, true, 0},
      {{"alpha", "deployment-with-a-long-name", "list"}, true, 1},
      {{"alpha", "--help"}, true, 1},
      {{"alpha", "deployment-with-a-long-name", "--help"}, true, 1},
      {{"help", "alpha"}, true, 1},
      // The root's page lists alpha by what it declares.
      {{"--help"}, true, 0},
      {{"alpah"}, true, 0},
      // Whether a group without available commands is a help topic takes its children.
      {{"--help"}, false, 1},
      {{"alpha", "--help"}, false, 1},
  };
  for (const auto& c : cases) {
    DeferTree deferred(true, c.list_runs);
    DeferTree eager(false, c.list_runs);
    // Both trees get the same arguments. Their output, error text and settled path must match
    // exactly, including listing widths set by the 27-character deployment name.
    const auto [deferred_cmd, deferred_error] = deferred.root->ExecuteC(c.args);
    const auto [eager_cmd, eager_error] = eager.root->ExecuteC(c.args);
    EXPECT_EQ(deferred.made, c.made) << Join(c.args);
    EXPECT_EQ(deferred.out.str(), eager.out.str()) << Join(c.args);
    EXPECT_EQ(deferred_error.text(), eager_error.text()) << Join(c.args);
    EXPECT_EQ(deferred_cmd->CommandPath(), eager_cmd->CommandPath()) << Join(c.args);
  }
}

}  // namespace
}  // namespace nimbo::cli
