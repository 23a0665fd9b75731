/*
 * Table-driven checks of CleanSlashPath and JoinSlashPath: each row gives the input and the exact
 * expected text, and a mismatch prints the input that produced it.
 */
#include "auth/slash_path.h"

#include <gtest/gtest.h>

namespace nimbo::auth {
namespace {

TEST(SlashPathTest, CleanResolvesDotsAndSlashesLexically) {
  // In "a/../.." the first ".." removes "a" and the second, with nothing left in a relative path,
  // stays; in "/../a" the ".." at the root is dropped. Backslashes are ordinary characters, so
  // "x\\..\\y" is one element and is not resolved.
  const struct {
    const char* path;
    const char* want;
  } cases[] = {
      {"", "."},
      {"/", "/"},
      {"//", "/"},
      {"a//b/", "a/b"},
      {"./a/./b/.", "a/b"},
      {"a/b/../c", "a/c"},
      {"a/../..", ".."},
      {"../../a/../b", "../../b"},
      {"/../a", "/a"},
      {"/a/b/../../..", "/"},
      {"a/..", "."},
      {"...", "..."},
      {"C:\\Users\\x\\..\\y", "C:\\Users\\x\\..\\y"},
      {"C:\\dir\\/./x", "C:\\dir\\/x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CleanSlashPath(c.path), c.want) << "path \"" << c.path << "\"";
  }
}

TEST(SlashPathTest, JoinCleansTheJoinedPath) {
  // The whole joined text is cleaned, so dots and doubled slashes inside `dir` disappear, and a
  // trailing slash on `dir` gives no double slash.
  const struct {
    const char* dir;
    const char* relative;
    const char* want;
  } cases[] = {
      {"/home/u", "x/y", "/home/u/x/y"},
      {"/home/u/", "x/y", "/home/u/x/y"},
      {"//home//u/./v/..", "x", "/home/u/x"},
      {"", ".corvane/x", ".corvane/x"},
      {"", "", ""},
      {"D:\\Users\\someone\\AppData\\Local", "x/y", "D:\\Users\\someone\\AppData\\Local/x/y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinSlashPath(c.dir, c.relative), c.want)
        << "dir \"" << c.dir << "\" relative \"" << c.relative << "\"";
  }
}

}  // namespace
}  // namespace nimbo::auth
