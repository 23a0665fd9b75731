#include "docgen/man.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/sample_tree.h"
#include "support/temp_dir.h"

namespace nimbo::docgen {
namespace {

using testing::SampleTree;

TEST(ManPageTest, LeafPageHasEverySectionEscaped) {
  SampleTree t;
  t.create->use = "create <file>";
  t.create->example = "  app alpha deployment create -n x file\n.hidden-file";
  EXPECT_EQ(ManPage(*t.create),
            ".\\\" Generated from the command tree of app; do not edit.\n"
            ".TH \"APP\\-ALPHA\\-DEPLOYMENT\\-CREATE\" \"1\" \"\" \"app\" \"User Commands\"\n"
            ".SH NAME\n"
            "app\\-alpha\\-deployment\\-create \\- Start a deployment.\n"
            ".SH SYNOPSIS\n"
            "\\fBapp alpha deployment create\\fR <file> [flags]\n"
            ".SH DESCRIPTION\n"
            "Start a deployment.\n"
            ".SH OPTIONS\n"
            ".SS \"Required flags\"\n"
            ".TP\n"
            "\\fB\\-n\\fR, \\fB\\-\\-name\\fR\\fI NAME\\fR\n"
            "The NAME of the deployment.\n"
            ".TP\n"
            "\\fB\\-p\\fR, \\fB\\-\\-project\\-name\\fR\\fI string\\fR\n"
            "The project name.\n"
            ".SS \"Optional flags\"\n"
            ".TP\n"
            "\\fB\\-\\-count\\fR\\fI int32\\fR\n"
            "How many to start.\n"
            ".TP\n"
            "\\fB\\-\\-tag\\fR\\fI strings\\fR\n"
            "Tags of the deployment.\n"
            ".SH \"GLOBAL OPTIONS\"\n"
            ".TP\n"
            "\\fB\\-\\-endpoint\\fR\\fI string\\fR\n"
            "The endpoint. (default \"127.0.0.1:9876\")\n"
            ".TP\n"
            "\\fB\\-\\-json\\fR\n"
            "Machine-friendly output.\n"
            ".TP\n"
            "\\fB\\-\\-log\\-level\\fR\\fI string\\fR\n"
            "The log level. (default \"info\")\n"
            ".TP\n"
            "\\fB\\-\\-request\\-timeout\\fR\\fI duration\\fR\n"
            "The request timeout. (default 10s)\n"
            ".SH EXAMPLES\n"
            ".PP\n"
            ".RS 4\n"
            ".nf\n"
            "  app alpha deployment create \\-n x file\n"
            "\\&.hidden\\-file\n"
            ".fi\n"
            ".RE\n"
            ".SH \"SEE ALSO\"\n"
            ".BR app\\-alpha\\-deployment (1)\n");
}

TEST(ManPageTest, GroupPageHasParagraphsAndLinksToParentAndVisibleChildren) {
  SampleTree t;
  t.deployment->short_desc = "Groups things \\ like C:\\dir.";
  t.deployment->long_desc =
      ".dot starts this line.\n'quote starts this one.\n\n  Second paragraph.\n";
  const std::string page = ManPage(*t.deployment);
  EXPECT_NE(page.find(".SH SYNOPSIS\n\\fBapp alpha deployment\\fR [command]\n"), std::string::npos)
      << page;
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
  EXPECT_NE(page.find(".SH \"SEE ALSO\"\n.BR app\\-alpha (1),\n"
                      ".BR app\\-alpha\\-deployment\\-create (1),\n"
                      ".BR app\\-alpha\\-deployment\\-list (1)\n"),
            std::string::npos)
      << page;
}

TEST(ManPageTest, RootPageListsItsPersistentFlagsAsItsOwn) {
  SampleTree t;
  const std::string page = ManPage(*t.root);
  EXPECT_NE(page.find(".SH OPTIONS\n.SS \"Optional flags\"\n.TP\n\\fB\\-\\-endpoint\\fR\\fI "
                      "string\\fR\nThe endpoint. (default \"127.0.0.1:9876\")\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("GLOBAL OPTIONS"), std::string::npos) << page;
  EXPECT_NE(page.find(".SH \"SEE ALSO\"\n.BR app\\-alpha (1),\n.BR app\\-version (1)\n"),
            std::string::npos)
      << page;
}

TEST(ManPageNameTest, JoinsWordsAndReplacesUnderscores) {
  EXPECT_EQ(ManPageName("app"), "app");
  EXPECT_EQ(ManPageName("app alpha deployment list"), "app-alpha-deployment-list");
  EXPECT_EQ(ManPageName("app version_info"), "app-version-info");
}

// groff reads the pages without a warning; this catches markup that the escaping let through.
TEST(WriteManPagesTest, GroffRendersEveryPageWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "no groff here";
  SampleTree t;
  t.deployment->short_desc = "Groups things \\ like C:\\dir.";
  t.deployment->long_desc =
      ".dot starts this line.\n'quote starts this one.\n\n  Second paragraph.\n";
  t.create->use = "create <file>";
  t.create->example = "  app alpha deployment create -n x file\n.hidden-file";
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
