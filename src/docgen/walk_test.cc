#include "docgen/walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docgen/man.h"
#include "docgen/markdown.h"
#include "support/files.h"
#include "support/sample_tree.h"
#include "support/temp_dir.h"

namespace nimbo::docgen {
namespace {

using testing::SampleTree;

// The two references written from the command tree, one file per command.
struct Writer {
  std::string label;
  std::string suffix;
  std::function<Error(cli::Command&, const std::string& dir)> write_all;
  std::function<std::string(cli::Command&)> page;
};

class PageWritersTest : public ::testing::TestWithParam<Writer> {
 protected:
  // The file names of the pages of `commands` ("app-alpha" is the page of "app alpha").
  std::vector<std::string> Files(const std::vector<std::string>& commands) const {
    std::vector<std::string> files;
    for (const std::string& command : commands) files.push_back(command + GetParam().suffix);
    return files;
  }
};

// Hidden and deprecated commands, help topics and groups of hidden commands only get no page.
TEST_P(PageWritersTest, WriteOnePagePerVisibleCommand) {
  SampleTree t;
  auto topic = std::make_unique<cli::Command>();
  topic->use = "concepts";
  topic->short_desc = "About the concepts.";
  t.root->AddCommand(std::move(topic));
  testing::TempDir dir;
  ASSERT_EQ(GetParam().write_all(*t.root, dir.path()).text(), "");
  EXPECT_EQ(
      testing::FileNamesIn(dir.path()),
      Files({"app-alpha-deployment-create", "app-alpha-deployment-list", "app-alpha-deployment",
             "app-alpha-service-status", "app-alpha-service", "app-alpha", "app-version", "app"}));
  EXPECT_EQ(testing::ReadFileOrFail(dir.path() + "/app-alpha-service-status" + GetParam().suffix),
            GetParam().page(*t.status));
}

// Each page follows those of its descendants; the first that cannot be written ends the walk.
TEST_P(PageWritersTest, AFailureKeepsThePagesOfDescendantsWrittenBefore) {
  SampleTree t;
  testing::TempDir dir;
  const std::string blocked = dir.path() + "/app-alpha" + GetParam().suffix;
  ASSERT_TRUE(std::filesystem::create_directory(blocked));
  EXPECT_EQ(GetParam().write_all(*t.root, dir.path()).text(),
            "open " + blocked + ": is a directory");
  EXPECT_EQ(
      testing::FileNamesIn(dir.path()),
      Files({"app-alpha-deployment-create", "app-alpha-deployment-list", "app-alpha-deployment",
             "app-alpha-service-status", "app-alpha-service", "app-alpha"}));
}

std::string MarkdownPage(cli::Command& cmd) {
  Result<std::string> text = genMarkdown(cmd, {});
  return text.ok() ? *text : text.error().text();
}

INSTANTIATE_TEST_SUITE_P(References, PageWritersTest,
                         ::testing::Values(Writer{"Markdown", ".md",
                                                  [](cli::Command& cmd, const std::string& dir) {
                                                    return genMarkdownTree(cmd, dir, {});
                                                  },
                                                  MarkdownPage},
                                           Writer{"ManualPages", ".1", WriteManPages, ManPage}),
                         [](const auto& p) { return p.param.label; });

}  // namespace
}  // namespace nimbo::docgen
