#include "emulator/options.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace nimbo::emulator {
namespace {

using std::chrono::milliseconds;

TEST(OptionsTest, ReadsEachOptionInBothSpellings) {
  struct Case {
    std::vector<std::string> args;
    std::string host;
    int port;
    milliseconds delay;
    std::string project_file;
  };
  const Case cases[] = {
      {{}, "127.0.0.1", 9876, milliseconds(1000), "/work/dir/gridara.json"},
      {{"--listen", "127.0.0.1:0"}, "127.0.0.1", 0, milliseconds(1000), "/work/dir/gridara.json"},
      {{"--listen=[::1]:65535", "--operation-delay=300ms"},
       "[::1]",
       65535,
       milliseconds(300),
       "/work/dir/gridara.json"},
      {{"--operation-delay", "0", "--project-file", "../p/my.json"},
       "127.0.0.1",
       9876,
       milliseconds(0),
       "/work/p/my.json"},
      {{"--project-file=/abs/x.json", "--operation-delay", "1m"},
       "127.0.0.1",
       9876,
       milliseconds(60000),
       "/abs/x.json"},
  };
  for (const Case& c : cases) {
    const Result<Options> parsed = ParseOptions(c.args, "/work/dir");
    ASSERT_TRUE(parsed.ok()) << testing::PrintToString(c.args);
    const Options& options = *parsed;
    EXPECT_EQ(options.host, c.host);
    EXPECT_EQ(options.port, c.port);
    EXPECT_EQ(options.operation_delay, c.delay);
    // In the platform's own separators.
    EXPECT_EQ(options.project_file,
              std::filesystem::path(c.project_file).make_preferred().string());
    EXPECT_FALSE(options.help);
  }
}

TEST(OptionsTest, RejectsBadArgumentsWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  const Case cases[] = {
      {{"--listen"}, "--listen needs a value"},
      {{"--listen", "9876"}, "--listen wants host:port with a port from 0 to 65535, not \"9876\""},
      {{"--listen=:9876"}, "--listen wants host:port with a port from 0 to 65535, not \":9876\""},
      {{"--listen=localhost:65536"},
       "--listen wants host:port with a port from 0 to 65535, not \"localhost:65536\""},
      {{"--listen=localhost:-1"},
       "--listen wants host:port with a port from 0 to 65535, not \"localhost:-1\""},
      {{"--operation-delay", "1"}, "--operation-delay: time: missing unit in duration \"1\""},
      {{"--operation-delay=-1s"}, "--operation-delay must not be negative, not \"-1s\""},
      {{"--project-file="}, "--project-file must not be empty"},
      {{"--port", "1"}, "unknown argument \"--port\""},
      {{"serve"}, "unknown argument \"serve\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseOptions(c.args, "/work/dir").error().text(), c.want)
        << testing::PrintToString(c.args);
  }
}

TEST(OptionsTest, HelpIsNoted) {
  const Result<Options> parsed = ParseOptions({"--help"}, "/");
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(parsed->help);
}

}  // namespace
}  // namespace nimbo::emulator
