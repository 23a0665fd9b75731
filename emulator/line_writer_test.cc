#include "emulator/line_writer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>

namespace nimbo::emulator {
namespace {

// A stream buffer that takes nothing until it is opened, as a pipe that nobody reads; then it
// keeps what it is given.
class GateBuf : public std::streambuf {
 public:
  void Open() {
    {
      std::lock_guard lock(mu_);
      open_ = true;
    }
    opened_.notify_all();
  }
  std::string Taken() {
    std::lock_guard lock(mu_);
    return taken_;
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::unique_lock lock(mu_);
    opened_.wait(lock, [this] { return open_; });
    taken_.append(s, static_cast<size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

 private:
  std::mutex mu_;
  std::condition_variable opened_;
  bool open_ = false;
  std::string taken_;
};

TEST(LineWriterTest, AStreamThatTakesNothingHoldsUpNoWriterAndDropsAreCounted) {
  GateBuf gate;
  std::ostream out(&gate);
  {
    LineWriter writer(out, /*capacity=*/3);
    // The thread takes what waits (three lines at most) and then waits on the stream; at most
    // three more lines wait meanwhile and the rest are dropped. Were a Write to wait for the
    // stream, the test would never get to open it.
    for (int i = 1; i <= 20; ++i) writer.Write("line " + std::to_string(i));
    gate.Open();
  }
  const std::string taken = gate.Taken();
  // What reached the stream: whole lines in order, then how many were dropped, and every line
  // written is either there or counted.
  std::istringstream lines(taken);
  int written = 0;
  uint64_t dropped = 0;
  for (std::string line; std::getline(lines, line);) {
    unsigned long long n = 0;
    if (std::sscanf(line.c_str(), "nimbo-emulator: %llu log line", &n) == 1) {
      dropped += n;
      continue;
    }
    EXPECT_EQ(line, "line " + std::to_string(++written)) << taken;
  }
  EXPECT_EQ(written + dropped, 20u) << taken;
  EXPECT_GT(dropped, 0u) << taken;
  EXPECT_LE(written, 6) << taken;
  EXPECT_NE(taken.find(" log lines dropped here: standard error did not take them in time\n"),
            std::string::npos)
      << taken;
}

TEST(LineWriterTest, WritesEveryLineInOrderWhenTheStreamKeepsUp) {
  std::ostringstream out;
  {
    LineWriter writer(out);
    for (int i = 0; i < 500; ++i) writer.Write("line " + std::to_string(i));
  }
  std::string want;
  for (int i = 0; i < 500; ++i) want += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(out.str(), want);
}

}  // namespace
}  // namespace nimbo::emulator
