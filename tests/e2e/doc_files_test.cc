// How `doc` puts its pages in place: through a new file renamed over the target, so that a link
// planted in the output directory is replaced and a page is whole or absent when the disk
// refuses the write. The shell limits the file size, as a full disk would stop a write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/process.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace nimbo::testing {
namespace {

namespace fs = std::filesystem;

TEST(DocFilesTest, PlantedLinkIsReplacedNotWrittenThrough) {
  TempDir out, elsewhere;
  const std::string victim = elsewhere.Write("victim", "keep me");
  fs::create_symlink(victim, out.path() + "/nimbo-version.md");
  ProcessResult r = RunNimbo({"doc", "-o", out.path()});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFileOrFail(victim), "keep me");
  EXPECT_FALSE(fs::is_symlink(out.path() + "/nimbo-version.md"));
  EXPECT_EQ(ReadFileOrFail(out.path() + "/nimbo-version.md"),
            ReadFileOrFail(SourceDir() + "/docs/reference/nimbo-version.md"));
}

TEST(DocFilesTest, RefusedWriteLeavesEveryPageWholeOrAbsent) {
  TempDir out;
  const std::string page = out.path() + "/nimbo-alpha-deployment-create.md";
  const std::string reference = SourceDir() + "/docs/reference/nimbo-alpha-deployment-create.md";
  const std::string old_page = "an older page\n";
  out.Write("nimbo-alpha-deployment-create.md", old_page);
  ASSERT_GT(fs::file_size(reference), 4096u);
  // Files may grow to a few KiB; SIGXFSZ is ignored, so a longer write fails with EFBIG.
  ProcessResult r = RunProcess(
      "/bin/sh",
      {"-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" doc -o \"$1\"", NimboBinary(), out.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, ::testing::HasSubstr("Failed to generate markdown documentation: write " +
                                          page + ": file too large"));
  // The first page failed: the old one stays whole, and nothing else is there.
  EXPECT_EQ(ReadFileOrFail(page), old_page);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"nimbo-alpha-deployment-create.md"});
}

}  // namespace
}  // namespace nimbo::testing
