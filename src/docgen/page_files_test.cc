/*
 * Checks the page-file helpers against a fresh temporary directory per test, comparing the
 * returned error text exactly, so the wording the helpers build is part of what is checked.
 */
#include "docgen/page_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/files.h"
#include "support/temp_dir.h"

namespace nimbo::docgen {
namespace {

TEST(MkdirAllTest, CreatesMissingParentsAndAcceptsExistingDirectory) {
  testing::TempDir dir;
  // The trailing slash makes the parent search drop trailing separators first; the repeated call
  // and the call on the temporary directory itself take the early return for an existing
  // directory.
  const std::string deep = dir.path() + "/a/b/c/";
  EXPECT_EQ(MkdirAll(deep).text(), "");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/a/b/c"));
  EXPECT_EQ(MkdirAll(deep).text(), "");
  EXPECT_EQ(MkdirAll(dir.path()).text(), "");
}

TEST(MkdirAllTest, NamesThePathThatIsNotADirectory) {
  testing::TempDir dir;
  const std::string file = dir.Write("file", "x");
  EXPECT_EQ(MkdirAll(file).text(), "mkdir " + file + ": not a directory");
  // The error names the file, not the requested path: the recursion climbs past "deeper" and "sub"
  // until it reaches the file, which exists but is no directory.
  EXPECT_EQ(MkdirAll(file + "/sub/deeper").text(), "mkdir " + file + ": not a directory");
  // An empty path has no parent to climb to, so mkdir itself fails with ENOENT.
  EXPECT_EQ(MkdirAll("").text(), "mkdir : no such file or directory");
}

TEST(WriteFileTest, CreatesThenReplacesContent) {
  testing::TempDir dir;
  const std::string path = dir.path() + "/page.md";
  // A longer first content proves the replacement leaves no tail of the old bytes.
  ASSERT_EQ(WriteFile(path, "a longer first content").text(), "");
  ASSERT_EQ(WriteFile(path, "second").text(), "");
  EXPECT_EQ(testing::ReadFileOrFail(path), "second");
  EXPECT_EQ(WriteFile(dir.path(), "x").text(), "open " + dir.path() + ": is a directory");
}

}  // namespace
}  // namespace nimbo::docgen
