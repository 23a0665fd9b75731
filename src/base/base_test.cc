/*
 * Tests the base helpers: clamped time arithmetic, the home lookup in passwd text, and the file
 * readers on regular files, missing paths, directories, devices and FIFOs. Each file test writes
 * into a fresh TempDir. Cases that need POSIX devices or a working FIFO skip themselves where
 * those are missing. Error texts are compared whole, so they fix the exact wording.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "base/file_read.h"
#include "base/platform.h"
#include "base/time_arithmetic.h"
#include "base/user_home.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace nimbo {
namespace {

TEST(SaturatingAddTest, AddsWithinRangeAndHoldsAtTheEnds) {
  using namespace std::chrono_literals;
  using TimePoint = std::chrono::system_clock::time_point;
  const TimePoint now = TimePoint() + 490000h;  // about 2025
  EXPECT_EQ(SaturatingAdd(now, 10s), now + 10s);
  EXPECT_EQ(SaturatingAdd(now, -10s), now - 10s);
  EXPECT_EQ(SaturatingAdd(now, 0ns), now);
  // A sum that would pass either end of TimePoint's range comes out as that end instead of
  // wrapping.
  EXPECT_EQ(SaturatingAdd(now, std::chrono::nanoseconds::max()), TimePoint::max());
  EXPECT_EQ(SaturatingAdd(now, std::chrono::hours(-5000000)), TimePoint::min());
  // seconds::max() lies beyond the clock's range altogether, and it must still clamp.
  EXPECT_EQ(SaturatingAdd(now, std::chrono::seconds::max()), TimePoint::max());
  EXPECT_EQ(SaturatingAdd(now, std::chrono::seconds::min()), TimePoint::min());
  EXPECT_EQ(SaturatingAdd(TimePoint::min(), -1s), TimePoint::min());
  EXPECT_EQ(SaturatingAdd(TimePoint::max(), 1ns), TimePoint::max());
  // Moving away from an end is exact: min plus one second is not clamped.
  EXPECT_EQ(SaturatingAdd(TimePoint::min(), 1s), TimePoint::min() + 1s);
}

TEST(HomeInPasswdFileTest, TakesTheHomeFieldOfTheUsersLine) {
  // The rows cover the parser's edges: a line without fields, an empty home field (1001), a uid
  // with a non-digit (10x2, so uid 10 is not found), and a last line with no newline.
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
  testing::TempDir tmp;
  const std::string& dir = tmp.path();
  // The length argument keeps the NUL; the \r\n pairs show that nothing translates line ends.
  std::string bytes("\r\n\n{\0}\r\n", 8);
  const std::string file = tmp.Write("f", bytes);

  const Result<std::string> content = ReadWholeFile(file);
  ASSERT_TRUE(content.ok()) << content.error().text();
  EXPECT_EQ(*content, bytes);

  EXPECT_EQ(ReadWholeFile(dir + "/missing").error().text(),
            "open " + dir + "/missing: no such file or directory");
  // A directory fails at the read step, on Windows too, where the reader maps the refused open to
  // the same text.
  EXPECT_EQ(ReadWholeFile(dir).error().text(), "read " + dir + ": is a directory");
  EXPECT_EQ(ReadWholeFile("").error().text(), "open : no such file or directory");
}

// What each kind of file gives: the bytes up to the bound, or why not. Regular-only reads refuse
// what is no regular file without waiting on it: a FIFO with no writer would block an open.
TEST(ReadFileHeadTest, ReadsUpToTheBoundAndRefusesOtherKindsWhereAsked) {
  testing::TempDir tmp;
  const std::string file = tmp.Write("ten", "0123456789");
  const std::string fifo = tmp.path() + "/fifo";
  // MakeFifo fails where the system has no FIFOs, and the FIFO case is then skipped.
  const bool have_fifo = testing::MakeFifo(fifo);
  const std::string null_device = kWindows ? "NUL" : "/dev/null";
  // An empty error means the read must succeed with exactly the given content.
  const struct {
    std::string path;
    std::size_t max_bytes;
    FileKinds kinds;
    std::string content;  // when it reads
    std::string error;    // when it fails
    bool posix_only = false;
  } cases[] = {
      {file, 4, FileKinds::kAny, "0123", ""},
      {file, 10, FileKinds::kAny, "0123456789", ""},
      {file, 11, FileKinds::kRegularOnly, "0123456789", ""},
      {file, 0, FileKinds::kRegularOnly, "", ""},
      {tmp.path(), 5, FileKinds::kRegularOnly, "", "read " + tmp.path() + ": is a directory"},
      {tmp.path() + "/missing", 5, FileKinds::kRegularOnly, "",
       "open " + tmp.path() + "/missing: no such file or directory"},
      {null_device, 5, FileKinds::kAny, "", ""},
      {null_device, 5, FileKinds::kRegularOnly, "", null_device + " is not a regular file"},
      // A device that never ends is read up to the bound.
      {"/dev/zero", 70000, FileKinds::kAny, std::string(70000, '\0'), "", true},
      {"/dev/zero", 5, FileKinds::kRegularOnly, "", "/dev/zero is not a regular file", true},
      {fifo, 5, FileKinds::kRegularOnly, "", fifo + " is not a regular file", true},
  };
  for (const auto& c : cases) {
    if (c.posix_only && kWindows) continue;
    if (c.path == fifo && !have_fifo) continue;
    SCOPED_TRACE(c.path + " up to " + std::to_string(c.max_bytes));
    const Result<std::string> read = ReadFileHead(c.path, c.max_bytes, c.kinds);
    if (c.error.empty()) {
      ASSERT_TRUE(read.ok()) << read.error().text();
      EXPECT_EQ(*read, c.content);
    } else {
      EXPECT_EQ(read.error().text(), c.error);
    }
  }
}

// A FIFO with a writer, as a shell's process substitution gives, is read to its end.
TEST(ReadFileHeadTest, ReadsAFifoToTheEndOfWhatItsWriterSends) {
  testing::TempDir tmp;
  const std::string fifo = tmp.path() + "/fifo";
  if (!testing::MakeFifo(fifo)) GTEST_SKIP() << "the system has no FIFOs";
  // The writer's open blocks until the reader opens the FIFO, and its close at the end of the
  // statement gives the reader end-of-file.
  std::thread writer([&fifo] { std::ofstream(fifo, std::ios::binary) << "{\"a\": 1}\n"; });
  // kAny opens without O_NONBLOCK, so the open waits for the writer.
  const Result<std::string> read = ReadFileHead(fifo, 100);
  // Joins before asserting, since an early return would destroy a joinable thread and end the
  // process.
  writer.join();
  ASSERT_TRUE(read.ok()) << read.error().text();
  EXPECT_EQ(*read, "{\"a\": 1}\n");
}

}  // namespace
}  // namespace nimbo
