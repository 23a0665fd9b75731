// Process-level tests of `doc`: the generated pages byte for byte, and the failures of the
// output directory and of writing pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "e2e/expected_text.h"
#include "e2e/process.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/pattern.h"
#include "support/temp_dir.h"

namespace nimbo::testing {
namespace {

// In the order the tool writes them: each page after those of its descendants.
const std::vector<std::string> kPages = {"nimbo-alpha-deployment-create.md",
                                         "nimbo-alpha-deployment-delete.md",
                                         "nimbo-alpha-deployment-list.md",
                                         "nimbo-alpha-deployment.md",
                                         "nimbo-alpha-service-health-check.md",
                                         "nimbo-alpha-service-project-info.md",
                                         "nimbo-alpha-service.md",
                                         "nimbo-alpha.md",
                                         "nimbo-version.md",
                                         "nimbo.md"};

// Returns a sorted copy, because the checks here compare FileNamesIn with a sorted list while
// kPages keeps the writing order that the failure test relies on.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// None of the three directory levels exists before the run, so a pass shows that doc creates the
// whole chain, and a clean run prints nothing on either stream.
TEST(DocTest, WritesOnePagePerVisibleCommandIntoNewNestedDirectory) {
  TempDir tmp;
  const std::string dir = tmp.path() + "/new/nested/docs";
  ProcessResult r = RunNimbo({"doc", "--output-dir", dir});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // No page for the hidden doc and output-demo, nor for the help command.
  ASSERT_EQ(FileNamesIn(dir), Sorted(kPages));
  // The reference kept in the repository is exactly these pages; when it is stale, regenerate it
  // with: cmake --build <build dir> --target reference-docs
  EXPECT_EQ(FileNamesIn(SourceDir() + "/docs/reference"), Sorted(kPages));
  // Each generated page is checked against its reference; CompareWithSourceFile yields an empty
  // string on a match, and the page name is streamed so a failure says which page differs.
  for (const std::string& page : kPages) {
    EXPECT_EQ(CompareWithSourceFile("docs/reference/" + page, ReadFileOrFail(dir + "/" + page)), "")
        << page;
  }
}

// The second run must overwrite the first run's pages and leave no extra files behind.
TEST(DocTest, SecondRunReplacesPages) {
  TempDir tmp;
  ASSERT_EQ(RunNimbo({"doc", "-o", tmp.path()}).status, 0);
  const std::string page = tmp.path() + "/nimbo-version.md";
  const std::string first = ReadFileOrFail(page);
  // The appended text makes the page longer than a fresh one, so the equality check below catches
  // a rewrite that keeps old bytes past the new end.
  std::ofstream(page, std::ios::binary | std::ios::app) << "stale text that is longer";
  ProcessResult r = RunNimbo({"doc", "-o", tmp.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ReadFileOrFail(page), first);
  // The name list is unchanged after the second run, so it leaves nothing beside the pages.
  EXPECT_EQ(FileNamesIn(tmp.path()), Sorted(kPages));
}

// One bad output directory: output_dir builds the -o argument from the test's temp dir, message
// builds the expected text after the catch-all prefix, and label names the instantiated test.
struct BadDirCase {
  std::string label;
  std::function<std::string(const TempDir&)> output_dir;
  std::function<std::string(const TempDir&)> message;
};

class DocBadOutputDirTest : public ::testing::TestWithParam<BadDirCase> {};

TEST_P(DocBadOutputDirTest, FailsWithCatchAllMessageAndStatusOne) {
  TempDir tmp;
  // A plain file named file lets cases aim -o at a file or at a path below one.
  tmp.Write("file", "x");
  ProcessResult r = RunNimbo({"doc", "-o", GetParam().output_dir(tmp)});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  // Every case fails the same way: status 1, stderr empty and the red catch-all line on stdout.
  EXPECT_EQ(r.out,
            Red("Encountered an error during command execution: " + GetParam().message(tmp)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocBadOutputDirTest,
    ::testing::Values(
        BadDirCase{"ExistingFile", [](const TempDir& tmp) { return tmp.path() + "/file"; },
                   [](const TempDir& tmp) {
                     return "failed to create output directory: " + tmp.path() + "/file: mkdir " +
                            tmp.path() + "/file: not a directory";
                   }},
        BadDirCase{"PathUnderFile", [](const TempDir& tmp) { return tmp.path() + "/file/docs/v1"; },
                   [](const TempDir& tmp) {
                     // The outer part names the full requested path, but the mkdir part names
                     // tmp/file, the first component that is not a directory.
                     return "failed to create output directory: " + tmp.path() +
                            "/file/docs/v1: mkdir " + tmp.path() + "/file: not a directory";
                   }},
        BadDirCase{"UncreatableUnderProc",
                   [](const TempDir&) { return std::string("/proc/nimbo-docs/v1"); },
                   [](const TempDir&) {
                     // /proc refuses new entries, so the mkdir part names /proc/nimbo-docs, the
                     // first missing level, rather than the full path.
                     return std::string(
                         "failed to create output directory: /proc/nimbo-docs/v1: mkdir "
                         "/proc/nimbo-docs: no such file or directory");
                   }},
        BadDirCase{"UnwritableDirectory", [](const TempDir&) { return std::string("/proc"); },
                   [](const TempDir&) {
                     // /proc exists, so directory creation passes and the failure comes from
                     // opening the first page in writing order, the deployment-create page.
                     return std::string(
                         "Failed to generate markdown documentation: open "
                         "/proc/nimbo-alpha-deployment-create.md: no such file or directory");
                   }},
        BadDirCase{"EmptyString", [](const TempDir&) { return std::string(); },
                   [](const TempDir&) {
                     // With an empty -o value, both the requested path and the mkdir path print as
                     // empty slots.
                     return std::string(
                         "failed to create output directory: : mkdir : no such file or "
                         "directory");
                   }}),
    [](const auto& p) { return p.param.label; });

// A directory takes the name of nimbo-version.md, the second-to-last page in writing order.
TEST(DocTest, PageThatCannotBeWrittenStopsTheRunAndEarlierPagesStay) {
  TempDir tmp;
  ASSERT_TRUE(std::filesystem::create_directory(tmp.path() + "/nimbo-version.md"));
  ProcessResult r = RunNimbo({"doc", "-o", tmp.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Red("Encountered an error during command execution: Failed to generate "
                       "markdown documentation: open " +
                       tmp.path() + "/nimbo-version.md: is a directory"));
  // Every page before it, all of kPages but the last two, was written and stays; nimbo-version.md
  // is the blocking directory, and nimbo.md is never written because the run stops at the first
  // failing page.
  std::vector<std::string> written(kPages.begin(), kPages.end() - 2);
  written.push_back("nimbo-version.md");
  EXPECT_EQ(FileNamesIn(tmp.path()), Sorted(written));
}

// Without -o the command fails with status 1 and names the required flag as help shows it.
TEST(DocTest, MissingOutputDirIsRequiredFlagError) {
  ProcessResult r = RunNimbo({"doc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Red("A required flag is missing. Please make sure you specify:\n"
                       "  -o, --output-dir            Directory to output the generated "
                       "documentation files to."));
}

// In --json mode the same catch-all error is one JSON line on stdout with errorCode 1; the pattern
// accepts any temp path and any timestamp made of digits, T, Z, colons and dashes.
TEST(DocTest, JsonModeReportsFailureAsJsonLine) {
  TempDir tmp;
  const std::string file = tmp.Write("file", "x");
  ProcessResult r = RunNimbo({"doc", "--json", "-o", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out,
              MatchesPattern(
                  "\\{\"level\":\"error\",\"content\":\\{\"errorCode\":1,\"errorMessage\":"
                  "\"Encountered an error during command execution: failed to create "
                  "output directory: .*: not a directory\"\\},\"timestamp\":\"[0-9TZ:-]+\"\\}\n"));
}

}  // namespace
}  // namespace nimbo::testing
