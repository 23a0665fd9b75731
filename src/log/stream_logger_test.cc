/*
 * Tests StreamLogger against string streams and against a buffer that refuses every write. They
 * check threshold filtering, the report of a formatter failure, and the report or hand-off of
 * write failures.
 */
#include "log/stream_logger.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace nimbo::log {
namespace {

// Echoes the message plus a newline, so out holds exactly the logged messages in order.
Result<std::string> Echo(const Entry& entry) { return entry.message + "\n"; }

// Always fails and puts the message in the error text, so the report shows which entry failed.
Result<std::string> Refuse(const Entry& entry) { return Error::New("cannot: " + entry.message); }

// A fixed time, since neither test formatter reads it.
std::chrono::system_clock::time_point Epoch() { return {}; }

// A stream whose every write fails.
class FullBuffer : public std::streambuf {
 protected:
  // With no buffer set, every character goes to overflow, and eof fails it, so each write sets the
  // stream's error state while errno stays 0.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(StreamLogger, WritesEntriesUpToTheThreshold) {
  std::ostringstream out, failures;
  StreamLogger logger(out, failures, Echo, Level::kWarn, Epoch);
  logger.Log(Level::kError, "error");
  logger.Log(Level::kWarn, "warn");
  logger.Log(Level::kInfo, "info");
  logger.Log(Level::kTrace, "trace");
  EXPECT_EQ(out.str(), "error\nwarn\n");
  EXPECT_EQ(failures.str(), "");
}

TEST(StreamLogger, ReportsFormatterFailureAndDropsTheEntry) {
  std::ostringstream out, failures;
  StreamLogger logger(out, failures, Refuse, Level::kInfo, Epoch);
  logger.Log(Level::kInfo, "x");
  // Dropped before formatting, so it adds no second failure line.
  logger.Log(Level::kDebug, "above the threshold, never formatted");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(failures.str(), "Failed to obtain reader, cannot: x\n");
}

TEST(StreamLogger, ReportsWriteFailureAndGoesOn) {
  FullBuffer full;
  std::ostream out(&full);
  std::ostringstream failures;
  StreamLogger logger(out, failures, Echo, Level::kInfo, Epoch);
  logger.Log(Level::kInfo, "one");
  // A second report shows that the error state was cleared after the first failure.
  logger.Log(Level::kInfo, "two");
  EXPECT_EQ(failures.str(),
            "Failed to write to log, the stream refused the write\n"
            "Failed to write to log, the stream refused the write\n");
}

TEST(StreamLogger, HandsWriteFailureToItsHandlerInstead) {
  FullBuffer full;
  std::ostream out(&full);
  std::ostringstream failures;
  StreamLogger logger(out, failures, Echo, Level::kInfo, Epoch);
  std::vector<std::string> reasons;
  logger.SetWriteFailureHandler([&reasons](const std::string& why) { reasons.push_back(why); });
  logger.Log(Level::kInfo, "one");
  EXPECT_EQ(reasons, std::vector<std::string>{"the stream refused the write"});
  EXPECT_EQ(failures.str(), "");
}

}  // namespace
}  // namespace nimbo::log
