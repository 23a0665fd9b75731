#include "globalopts/global_opts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/exit_called.h"
#include "support/temp_dir.h"

namespace nimbo::globalopts {
namespace {

using Args = std::vector<std::string>;
using std::chrono::system_clock;

// The global options of one run, registered on a bare root command, whose flags the test
// parses; the environment is a map and the home folders are a fresh temporary folder.
class OneRun {
 public:
  OneRun() {
    io_.argv = {"nimbo"};
    io_.out = &out_;
    io_.err = &err_;
    io_.exit = testing::ThrowExitCalled;
    io_.getenv = [this](const std::string& name) -> std::optional<std::string> {
      const auto found = env_.find(name);
      return found == env_.end() ? std::nullopt : std::optional(found->second);
    };
    env_ = {{"HOME", home_.path()}, {"LOCALAPPDATA", home_.path()}};
    opts_ = GlobalOpts::NewGlobalOptsWithDefaults(io_);
    root_.use = "nimbo";
    opts_->AddFlags(root_);
  }

  Error Parse(const Args& args) { return root_.PersistentFlags().Parse(args); }

  GlobalOpts& opts() { return *opts_; }
  std::map<std::string, std::string>& env() { return env_; }
  const testing::TempDir& home() const { return home_; }
  std::string Output() const { return out_.str() + err_.str(); }

 private:
  testing::TempDir home_;
  std::map<std::string, std::string> env_;
  std::ostringstream out_, err_;
  Io io_ = Io::Process();
  std::unique_ptr<GlobalOpts> opts_;
  cli::Command root_;
};

// Which service a run talks to, and how.
TEST(GlobalOptsTest, EndpointChoice) {
  const struct {
    Args args;
    std::string target;
    bool cloud;
  } cases[] = {
      {{}, "127.0.0.1:9876", false},
      {{"--endpoint=localhost:1234"}, "localhost:1234", false},
      {{"--endpoint", "[::1]:80"}, "[::1]:80", false},
      {{"--cloud"}, CloudEndpoint(), true},
      // The cloud mode does not take the endpoint flag's value.
      {{"--cloud", "--endpoint=localhost:1234"}, CloudEndpoint(), true},
      {{"--cloud=false", "--endpoint=localhost:1234"}, "localhost:1234", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    OneRun run;
    ASSERT_EQ(run.Parse(c.args).text(), "");
    run.env()["HTTPS_PROXY"] = "http://proxy.example:3128";
    const client::ClientOptions opts = run.opts().ToGRPCClientOpts(nullptr);
    EXPECT_EQ(opts.target, c.target);
    EXPECT_EQ(opts.cloud, c.cloud);
    EXPECT_EQ(run.opts().IsCloud(), c.cloud);
    // Only the cloud connection may go through a proxy; the local one never does.
    const Result<std::optional<auth::Proxy>> proxy = opts.proxies.For("api.example", "443");
    ASSERT_TRUE(proxy.ok()) << proxy.error().text();
    EXPECT_EQ(proxy->has_value(), c.cloud);
  }
}

TEST(GlobalOptsTest, CloudModeTakesTheTrustedRootsFromTheEnvironment) {
  OneRun run;
  ASSERT_EQ(run.Parse({"--cloud"}).text(), "");
  const std::string roots = run.home().Write("roots.pem", "");
  run.env()["SSL_CERT_FILE"] = roots;
  EXPECT_EQ(run.opts().ToGRPCClientOpts(nullptr).roots_file, roots);
}

// What is refused before anything is dialled.
TEST(GlobalOptsTest, ConnectionRefusals) {
  const auto invalid = [](const std::string& endpoint) {
    return "The endpoint \"" + endpoint +
           "\" is not valid. Please specify it as <host>:<port>, where <host> is a host name, an "
           "IPv4 address or an IPv6 address in brackets and <port> is a number from 1 to 65535, "
           "for example \"127.0.0.1:9876\".";
  };
  const struct {
    Args args;
    std::string want;  // empty: a connection is made
  } cases[] = {
      {{}, ""},
      {{"--endpoint=localhost:65535"}, ""},
      {{"--endpoint=localhost:65536"}, invalid("localhost:65536")},
      {{"--endpoint=localhost:0"}, invalid("localhost:0")},
      {{"--endpoint=localhost"}, invalid("localhost")},
      {{"--endpoint=localhost:80/path"}, invalid("localhost:80/path")},
      {{"--endpoint=::1:80"}, invalid("::1:80")},
      {{"--endpoint="}, invalid("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    OneRun run;
    ASSERT_EQ(run.Parse(c.args).text(), "");
    const Result<std::shared_ptr<client::Connection>> conn = run.opts().ToGRPCClientConn();
    EXPECT_EQ(conn.ok() ? "" : conn.error().text(), c.want);
  }
}

// The cloud mode needs the refresh token; it reads it once for the run, however many connections
// the run makes. A bad endpoint flag does not matter there.
TEST(GlobalOptsTest, CloudConnectionReadsTheRefreshTokenOnce) {
  OneRun run;
  ASSERT_EQ(run.Parse({"--cloud", "--endpoint=not an endpoint"}).text(), "");
  const Result<std::shared_ptr<client::Connection>> first = run.opts().ToGRPCClientConn();
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error().text().rfind(
                "no local refresh token found; please run `gridctl auth login` to retrieve a "
                "copy: ",
                0),
            0u)
      << first.error().text();

  run.home().Write(".corvane/oauth2/oauth2_refresh_token", "refresh-token");
  const Result<std::shared_ptr<client::Connection>> second = run.opts().ToGRPCClientConn();
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().text(), first.error().text());

  OneRun fresh;
  fresh.home().Write(".corvane/oauth2/oauth2_refresh_token", "refresh-token");
  ASSERT_EQ(fresh.Parse({"--cloud"}).text(), "");
  const Result<std::shared_ptr<client::Connection>> conn = fresh.opts().ToGRPCClientConn();
  EXPECT_TRUE(conn.ok()) << conn.error().text();
}

// The deadline of a call: now plus the time-out; one at or below zero has passed already, and a
// huge one stays far in the future instead of wrapping around into the past.
TEST(GlobalOptsTest, CallDeadlineFollowsTheRequestTimeout) {
  using std::chrono::hours;
  using std::chrono::seconds;
  const struct {
    Args args;
    std::chrono::nanoseconds after_now;  // at least this far from the time of the call
    std::chrono::nanoseconds at_most;    // and at most this far
  } cases[] = {
      {{}, seconds(10), seconds(10)},
      {{"--request_timeout=90s"}, seconds(90), seconds(90)},
      {{"--request_timeout=0"}, seconds(0), seconds(0)},
      {{"--request_timeout=-5s"}, seconds(0), seconds(0)},
      {{"--request_timeout=2562047h"}, hours(24 * 365 * 100), std::chrono::nanoseconds::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    OneRun run;
    ASSERT_EQ(run.Parse(c.args).text(), "");
    const system_clock::time_point before = system_clock::now();
    const std::unique_ptr<grpc::ClientContext> context = run.opts().ToContext();
    const system_clock::time_point after = system_clock::now();
    const system_clock::time_point deadline = context->deadline();
    EXPECT_GE(deadline - before, c.after_now);
    if (c.at_most != std::chrono::nanoseconds::max()) {
      EXPECT_LE(deadline - after, c.at_most);
    }
  }
}

// The logger: its mode and level from the flags, and a level that names none refused.
TEST(GlobalOptsTest, LoggerChoice) {
  const struct {
    Args args;
    std::string error;  // empty: a logger is made
    bool human;
    bool writes_debug;
  } cases[] = {
      {{}, "", true, false},
      {{"--log_level=debug"}, "", true, true},
      {{"--log_level=TRACE"}, "", true, true},
      {{"--log_level=warning"}, "", true, false},
      {{"--json"}, "", false, false},
      {{"--json", "--log_level=Debug"}, "", false, true},
      {{"--log_level=loud"}, "Not a valid logger level: loud", true, false},
      {{"--json", "--log_level="}, "Not a valid logger level: ", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    OneRun run;
    ASSERT_EQ(run.Parse(c.args).text(), "");
    const Result<std::unique_ptr<log::Logger>> logger = run.opts().ToLogger();
    if (!c.error.empty()) {
      ASSERT_FALSE(logger.ok());
      EXPECT_EQ(logger.error().text(), c.error);
      continue;
    }
    ASSERT_TRUE(logger.ok()) << logger.error().text();
    EXPECT_EQ((*logger)->IsHumanFriendly(), c.human);
    (*logger)->Debugf("a debug line");
    EXPECT_EQ(run.Output().find("a debug line") != std::string::npos, c.writes_debug)
        << run.Output();
  }
}

}  // namespace
}  // namespace nimbo::globalopts
