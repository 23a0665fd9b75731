#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/file_read.h"
#include "base/time_arithmetic.h"
#include "base/user_home.h"

namespace nimbo {
namespace {

TEST(SaturatingAddTest, AddsWithinRangeAndHoldsAtTheEnds) {
  using namespace std::chrono_literals;
  using TimePoint = std::chrono::system_clock::time_point;
  const TimePoint now = TimePoint() + 490000h;  // about 2025
  EXPECT_EQ(SaturatingAdd(now, 10s), now + 10s);
  EXPECT_EQ(SaturatingAdd(now, -10s), now - 10s);
  EXPECT_EQ(SaturatingAdd(now, 0ns), now);
  EXPECT_EQ(SaturatingAdd(now, std::chrono::nanoseconds::max()), TimePoint::max());
  EXPECT_EQ(SaturatingAdd(now, std::chrono::hours(-5000000)), TimePoint::min());
  EXPECT_EQ(SaturatingAdd(now, std::chrono::seconds::max()), TimePoint::max());
  EXPECT_EQ(SaturatingAdd(now, std::chrono::seconds::min()), TimePoint::min());
  EXPECT_EQ(SaturatingAdd(TimePoint::min(), -1s), TimePoint::min());
  EXPECT_EQ(SaturatingAdd(TimePoint::max(), 1ns), TimePoint::max());
  EXPECT_EQ(SaturatingAdd(TimePoint::min(), 1s), TimePoint::min() + 1s);
}

TEST(HomeInPasswdFileTest, TakesTheHomeFieldOfTheUsersLine) {
  const std::string passwd =
      "root:x:0:0:root:/root:/bin/bash\n"
      "broken line\n"
      "someone:x:1000:1000:Some One,,,:/home/someone:/bin/sh\n"
      "nohome:x:1001:1001::::\n"
      "odd:x:10x2:1:odd:/home/odd:/bin/sh\n"
      "last:x:1003:1003:last:/home/last:/bin/sh";
  EXPECT_EQ(HomeInPasswdFile(passwd, 0), "/root");
  EXPECT_EQ(HomeInPasswdFile(passwd, 1000), "/home/someone");
  EXPECT_EQ(HomeInPasswdFile(passwd, 1003), "/home/last");
  EXPECT_EQ(HomeInPasswdFile(passwd, 1001), std::nullopt);
  EXPECT_EQ(HomeInPasswdFile(passwd, 10), std::nullopt);
  EXPECT_EQ(HomeInPasswdFile(passwd, 4242), std::nullopt);
  EXPECT_EQ(HomeInPasswdFile("", 0), std::nullopt);
}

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
