#include "docgen/man.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"

namespace nimbo::docgen {
namespace {

// tool (persistent --verbose/-v, hidden --secret)
//   group: a long description in two paragraphs whose lines start with roff's control
//          characters
//     run-me: required --name/-n, optional --count with a default, a hidden flag, an example
//     a hidden and a deprecated command
//   version_info: runnable, no flags, an underscore in its name
struct Tree {
  std::unique_ptr<cli::Command> root = std::make_unique<cli::Command>();
  cli::Command* group = nullptr;
  cli::Command* run_me = nullptr;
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
    g->short_desc = "Groups things \\ like C:\\dir.";
    g->long_desc = ".dot starts this line.\n'quote starts this one.\n\n  Second paragraph.\n";
    auto r = std::make_unique<cli::Command>();
    r->use = "run-me <file>";
    r->short_desc = "Runs it.";
    r->example = "  tool group run-me -n x file\n.hidden-file";
    r->run = run;
    r->Flags().StringVar(&name, "name", "n", "", "The `label` to use.");
    (void)r->MarkFlagRequired("name");
    r->Flags().Int32Var(&count, "count", "", 3, "How many.");
    r->Flags().BoolVar(&internal, "internal", "", false, "Hidden.");
    (void)r->Flags().MarkHidden("internal");
    auto hidden_cmd = std::make_unique<cli::Command>();
    hidden_cmd->use = "secret-cmd";
    hidden_cmd->hidden = true;
    hidden_cmd->run = run;
    auto old = std::make_unique<cli::Command>();
    old->use = "old";
    old->deprecated = "use run-me";
    old->run = run;
    run_me = g->AddCommand(std::move(r));
    g->AddCommand(std::move(hidden_cmd));
    g->AddCommand(std::move(old));
    group = root->AddCommand(std::move(g));

    auto v = std::make_unique<cli::Command>();
    v->use = "version_info";
    v->short_desc = "Prints the version.";
    v->run = run;
    root->AddCommand(std::move(v));
  }
};

TEST(ManPageTest, LeafPageHasEverySectionEscaped) {
  Tree t;
  EXPECT_EQ(ManPage(*t.run_me),
            ".\\\" Generated from the command tree of tool; do not edit.\n"
            ".TH \"TOOL\\-GROUP\\-RUN\\-ME\" \"1\" \"\" \"tool\" \"User Commands\"\n"
            ".SH NAME\n"
            "tool\\-group\\-run\\-me \\- Runs it.\n"
            ".SH SYNOPSIS\n"
            "\\fBtool group run\\-me\\fR <file> [flags]\n"
            ".SH DESCRIPTION\n"
            "Runs it.\n"
            ".SH OPTIONS\n"
            ".SS \"Required flags\"\n"
            ".TP\n"
            "\\fB\\-n\\fR, \\fB\\-\\-name\\fR\\fI label\\fR\n"
            "The label to use.\n"
            ".SS \"Optional flags\"\n"
            ".TP\n"
            "\\fB\\-\\-count\\fR\\fI int32\\fR\n"
            "How many. (default 3)\n"
            ".SH \"GLOBAL OPTIONS\"\n"
            ".TP\n"
            "\\fB\\-v\\fR, \\fB\\-\\-verbose\\fR\n"
            "Talk more.\n"
            ".SH EXAMPLES\n"
            ".PP\n"
            ".RS 4\n"
            ".nf\n"
            "  tool group run\\-me \\-n x file\n"
            "\\&.hidden\\-file\n"
            ".fi\n"
            ".RE\n"
            ".SH \"SEE ALSO\"\n"
            ".BR tool\\-group (1)\n");
}

TEST(ManPageTest, GroupPageHasParagraphsAndLinksToParentAndVisibleChildren) {
  Tree t;
  const std::string page = ManPage(*t.group);
  EXPECT_NE(page.find(".SH SYNOPSIS\n\\fBtool group\\fR [command]\n"), std::string::npos) << page;
  EXPECT_NE(page.find(".SH DESCRIPTION\n"
                      "Groups things \\e like C:\\edir.\n"
                      ".PP\n"
                      "\\&.dot starts this line.\n"
                      "\\&'quote starts this one.\n"
                      ".PP\n"
                      "  Second paragraph.\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find(".SH OPTIONS"), std::string::npos) << page;
  EXPECT_EQ(page.find(".SH EXAMPLES"), std::string::npos) << page;
  EXPECT_NE(page.find(".SH \"SEE ALSO\"\n.BR tool (1),\n.BR tool\\-group\\-run\\-me (1)\n"),
            std::string::npos)
      << page;
}

TEST(ManPageTest, RootPageListsItsPersistentFlagsAsItsOwn) {
  Tree t;
  const std::string page = ManPage(*t.root);
  EXPECT_NE(page.find(".SH OPTIONS\n.SS \"Optional flags\"\n.TP\n\\fB\\-v\\fR, "
                      "\\fB\\-\\-verbose\\fR\nTalk more.\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("GLOBAL OPTIONS"), std::string::npos) << page;
  EXPECT_NE(page.find(".SH \"SEE ALSO\"\n.BR tool\\-group (1),\n.BR tool\\-version\\-info (1)\n"),
            std::string::npos)
      << page;
}

TEST(WriteManPagesTest, WritesOnePagePerVisibleCommand) {
  Tree t;
  testing::TempDir dir;
  ASSERT_EQ(WriteManPages(*t.root, dir.path()).text(), "");
  EXPECT_EQ(testing::FileNamesIn(dir.path()),
            (std::vector<std::string>{"tool-group-run-me.1", "tool-group.1", "tool-version-info.1",
                                      "tool.1"}));
  EXPECT_EQ(testing::ReadFileOrFail(dir.path() + "/tool-group.1"), ManPage(*t.group));
}

TEST(WriteManPagesTest, StopsAtAPageThatCannotBeWritten) {
  Tree t;
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() + "/tool-group.1");
  EXPECT_EQ(WriteManPages(*t.root, dir.path()).text(),
            "open " + dir.path() + "/tool-group.1: is a directory");
}

// groff reads the pages without a warning; this catches markup that the escaping let through.
TEST(WriteManPagesTest, GroffRendersEveryPageWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "no groff here";
  Tree t;
  testing::TempDir dir;
  ASSERT_EQ(WriteManPages(*t.root, dir.path()).text(), "");
  for (const std::string& page : testing::FileNamesIn(dir.path())) {
    const std::string file = dir.path() + "/" + page;
    const std::string log = dir.path() + "/groff.log";
    ASSERT_EQ(std::system(("groff -ww -z -man '" + file + "' 2>'" + log + "'").c_str()), 0);
    EXPECT_EQ(testing::ReadFileOrFail(log), "") << page;
  }
}

}  // namespace
}  // namespace nimbo::docgen
