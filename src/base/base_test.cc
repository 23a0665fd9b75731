#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/file_read.h"

namespace nimbo {
namespace {

TEST(ReadWholeFileTest, ReadsBytesUnchangedAndReportsFailuresLikePathErrors) {
  auto dir = std::filesystem::temp_directory_path() / "nimbo_base_test";
  std::filesystem::create_directories(dir);
  std::string bytes("\r\n\n{\0}\r\n", 8);
  std::ofstream(dir / "f", std::ios::binary) << bytes;

  const Result<std::string> content = ReadWholeFile((dir / "f").string());
  ASSERT_TRUE(content.ok()) << content.error().text();
  EXPECT_EQ(*content, bytes);

  EXPECT_EQ(ReadWholeFile((dir / "missing").string()).error().text(),
            "open " + (dir / "missing").string() + ": no such file or directory");
  EXPECT_EQ(ReadWholeFile(dir.string()).error().text(),
            "read " + dir.string() + ": is a directory");
  EXPECT_EQ(ReadWholeFile("").error().text(), "open : no such file or directory");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nimbo
