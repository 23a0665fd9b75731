#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/file_read.h"
#include "base/utf8.h"

namespace nimbo {
namespace {

TEST(Utf8Test, AcceptsWellFormedAndRefusesMalformed) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain {\"a\": 1}\r\n", true},
      {"\xef\xbb\xbf{}", true},  // byte order mark
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
      {"\xff", false},
      {"\xc3", false},              // truncated
      {"\xc0\xaf", false},          // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"abc\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(ReadWholeFileTest, ReadsBytesUnchangedAndReportsFailuresLikePathErrors) {
  auto dir = std::filesystem::temp_directory_path() / "nimbo_base_test";
  std::filesystem::create_directories(dir);
  std::string bytes("\r\n\n{\0}\r\n", 8);
  std::ofstream(dir / "f", std::ios::binary) << bytes;

  auto [content, err] = ReadWholeFile((dir / "f").string());
  EXPECT_FALSE(err);
  EXPECT_EQ(content, bytes);

  EXPECT_EQ(ReadWholeFile((dir / "missing").string()).second.text(),
            "open " + (dir / "missing").string() + ": no such file or directory");
  EXPECT_EQ(ReadWholeFile(dir.string()).second.text(), "read " + dir.string() + ": is a directory");
  EXPECT_EQ(ReadWholeFile("").second.text(), "open : no such file or directory");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nimbo
