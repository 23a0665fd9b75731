// Process-level tests of `alpha deployment` against a scriptable fake Platform API.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/platform.h"
#include "e2e/expected_text.h"
#include "e2e/platform_methods.h"
#include "e2e/process.h"
#include "support/fake_grpc_server.h"
#include "support/pattern.h"
#include "support/temp_dir.h"

namespace nimbo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string kCatchAll = "Encountered an error during command execution: ";

class DeploymentTest : public ::testing::Test {
 protected:
  DeploymentTest() { AnswerEveryMethodEmptyByDefault(platform_); }

  ProcessResult Run(std::vector<std::string> args) {
    args.push_back("--endpoint");
    args.push_back(platform_.target());
    return RunNimbo(args);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    return tmp_.Write(name, bytes);
  }

  FakeGrpcServer platform_;
  TempDir tmp_;
  std::filesystem::path dir_ = tmp_.path();
};

dpb::ListDeploymentsResponse Page(const std::string& id, const std::string& next) {
  dpb::ListDeploymentsResponse resp;
  auto* d = resp.add_deployments();
  d->set_id(id);
  d->set_name("dep_" + id);
  d->set_status(dpb::Deployment::RUNNING);
  resp.set_next_page_token(next);
  return resp;
}

TEST_F(DeploymentTest, ListSendsDefaultsAndPrintsThePage) {
  platform_.HandleUnary(kListDeployments, [](const auto&, dpb::ListDeploymentsResponse* resp) {
    *resp = Page("1", "t1");
    return grpc::Status::OK;
  });
  ProcessResult r = Run({"alpha", "deployment", "list", "--project-name", "my_project"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, White("{\n  \"deployments\": [\n    {\n      \"id\": \"1\",\n      \"name\": "
                         "\"dep_1\",\n      \"status\": \"RUNNING\"\n    }\n  ],\n  "
                         "\"nextPageToken\": \"t1\"\n}"));
  auto requests = platform_.Requests(kListDeployments);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].project_name(), "my_project");
  EXPECT_EQ(requests[0].page_size(), 20);
  EXPECT_EQ(requests[0].view(), dpb::FULL);
  EXPECT_EQ(requests[0].deployment_stopped_status_filter(), 0);
  EXPECT_EQ(requests[0].page_token(), "");
  EXPECT_EQ(requests[0].deployment_name(), "");
  EXPECT_THAT(UserAgents(platform_)[0], StartsWith("nimbo/"));
}

TEST_F(DeploymentTest, ListAllWalksPagesInOrderPrintingEachAsItArrives) {
  platform_.HandleUnary(kListDeployments, [](const dpb::ListDeploymentsRequest& req,
                                             dpb::ListDeploymentsResponse* resp) {
    if (req.page_token().empty()) *resp = Page("1", "t1");
    if (req.page_token() == "t1") *resp = Page("2", "t2");
    if (req.page_token() == "t2") *resp = Page("3", "");
    return grpc::Status::OK;
  });
  ProcessResult r = Run(
      {"alpha", "deployment", "list", "-p", "my_project", "--all", "--json", "--page-size", "5"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  auto requests = platform_.Requests(kListDeployments);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].page_token(), "");
  EXPECT_EQ(requests[1].page_token(), "t1");
  EXPECT_EQ(requests[2].page_token(), "t2");
  for (const auto& req : requests) EXPECT_EQ(req.page_size(), 5);
  EXPECT_THAT(
      r.out,
      MatchesPattern(
          "\\{\"level\":\"info\",\"content\":\\{\"deployments\":\\[\\{\"id\":\"1\",\"name\":"
          "\"dep_1\",\"status\":\"RUNNING\"\\}\\],\"nextPageToken\":\"t1\"\\},\"timestamp\":"
          "\"[^\"]+\"\\}\n"
          "\\{.*\"id\":\"2\".*\"nextPageToken\":\"t2\".*\\}\n"
          "\\{\"level\":\"info\",\"content\":\\{\"deployments\":\\[\\{\"id\":\"3\",[^\n]*\n"));
}

TEST_F(DeploymentTest, ListAllWithSinglePageMakesOneRequest) {
  platform_.HandleUnary(kListDeployments, [](const auto&, dpb::ListDeploymentsResponse* resp) {
    *resp = Page("1", "");
    return grpc::Status::OK;
  });
  ProcessResult r =
      Run({"alpha", "deployment", "list", "-p", "my_project", "--all", "--page-token", ""});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(platform_.Requests(kListDeployments).size(), 1u);
}

TEST_F(DeploymentTest, PageTokenWithoutAllMakesOneRequestAndDoesNotFollow) {
  platform_.HandleUnary(kListDeployments, [](const auto&, dpb::ListDeploymentsResponse* resp) {
    *resp = Page("7", "next");
    return grpc::Status::OK;
  });
  ProcessResult r = Run({"alpha", "deployment", "list", "-p", "my_project", "--page-token", "T"});
  EXPECT_EQ(r.status, 0);
  auto requests = platform_.Requests(kListDeployments);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].page_token(), "T");
  EXPECT_THAT(r.out, HasSubstr("\"nextPageToken\": \"next\""));
}

// An empty deployment keeps the three lines of an empty message where it stands, and a DEL in a
// text is a JSON escape like every other control character; the JSON mode writes the mapping
// as it is.
TEST_F(DeploymentTest, ListPrintsEmptyDeploymentsAndControlCharactersAsJson) {
  platform_.HandleUnary(kListDeployments, [](const auto&, dpb::ListDeploymentsResponse* resp) {
    resp->add_deployments();
    resp->add_deployments()->set_id("a\x7f\xc2\x85");
    return grpc::Status::OK;
  });
  ProcessResult r = Run({"alpha", "deployment", "list", "-p", "my_project"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, White("{\n  \"deployments\": [\n    {\n\n    },\n    {\n      \"id\": "
                         "\"a\\u007f\\u0085\"\n    }\n  ]\n}"));
  r = Run({"alpha", "deployment", "list", "-p", "my_project", "--json"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(MaskTimestamps(r.out),
            "{\"level\":\"info\",\"content\":{\"deployments\":[{},{\"id\":\"a\x7f\xc2\x85\"}]},"
            "\"timestamp\":\"T\"}\n");
}

// A duration whose seconds and nanos disagree in sign has no JSON form: the page is not
// printed, and the command ends as a failure without a gRPC status in either output mode.
TEST_F(DeploymentTest, ListEndsWithExitOneOnADurationWithoutAJsonForm) {
  platform_.HandleUnary(kListDeployments, [](const auto&, dpb::ListDeploymentsResponse* resp) {
    auto* limit = resp->add_deployments()->add_worker_connection_rate_limits();
    limit->mutable_duration()->set_seconds(1);
    limit->mutable_duration()->set_nanos(-5);
    return grpc::Status::OK;
  });
  const std::string message =
      kCatchAll + "Duration nanos is negative, but seconds is positive for field: duration";
  ProcessResult r = Run({"alpha", "deployment", "list", "-p", "my_project"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Red(message));
  r = Run({"alpha", "deployment", "list", "-p", "my_project", "--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(MaskTimestamps(r.out),
            "{\"level\":\"error\",\"content\":{\"errorCode\":1,\"errorMessage\":\"" + message +
                "\"},\"timestamp\":\"T\"}\n");
}

TEST_F(DeploymentTest, AnswerWithATextFieldThatIsNotUtf8IsReportedAsUndecodable) {
  platform_.HandleUnary(kListDeployments, [](const auto&, dpb::ListDeploymentsResponse* resp) {
    *resp = Page("1", "t\xff");
    return grpc::Status::OK;
  });
  ProcessResult r = Run({"alpha", "deployment", "list", "-p", "my_project"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, Red("Encountered connection error: status code Internal: the service's answer "
                       "to " +
                       kListDeployments.path +
                       " cannot be decoded as "
                       "corvane.gridara.deployment.v1alpha1.ListDeploymentsResponse (error 4)"));
}

TEST_F(DeploymentTest, ErrorOnLaterPageKeepsEarlierPagesPrinted) {
  platform_.HandleUnary(kListDeployments, [](const dpb::ListDeploymentsRequest& req,
                                             dpb::ListDeploymentsResponse* resp) {
    if (!req.page_token().empty()) return grpc::Status(grpc::StatusCode::INTERNAL, "boom");
    *resp = Page("1", "t1");
    return grpc::Status::OK;
  });
  ProcessResult r = Run({"alpha", "deployment", "list", "-p", "my_project", "--all"});
  EXPECT_EQ(r.status, 4);
  EXPECT_THAT(r.out, HasSubstr("\"id\": \"1\""));
  EXPECT_THAT(r.out,
              HasSubstr(Red("Encountered connection error: status code Internal: boom (error 4)")));
}

// A server that leads --all in a circle: the walk stops at the first token it already followed,
// after printing every page up to there, and fails without a gRPC status.
struct RepeatedTokenCase {
  std::string name;
  std::map<std::string, std::string> next;  // page token -> the next page's token
  std::vector<std::string> printed_ids;     // ids of the pages printed, in order
};

class ListRepeatedTokenTest : public DeploymentTest,
                              public ::testing::WithParamInterface<RepeatedTokenCase> {};

TEST_P(ListRepeatedTokenTest, StopsAtTheFirstRepeatedToken) {
  const auto next = GetParam().next;
  platform_.HandleUnary(kListDeployments, [next](const dpb::ListDeploymentsRequest& req,
                                                 dpb::ListDeploymentsResponse* resp) {
    const std::string id = req.page_token().empty() ? "start" : req.page_token();
    *resp = Page(id, next.at(req.page_token()));
    return grpc::Status::OK;
  });
  ProcessResult r = Run({"alpha", "deployment", "list", "-p", "my_project", "--all", "--json"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  std::vector<std::string> ids;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    nlohmann::json entry = nlohmann::json::parse(line);
    if (entry.at("level") == "info")
      ids.push_back(entry.at("content").at("deployments")[0].at("id"));
  }
  EXPECT_EQ(ids, GetParam().printed_ids);
  EXPECT_THAT(r.out,
              HasSubstr(kCatchAll + "The service returned a page token that this listing already "
                                    "followed; stopping instead of listing the same pages again "
                                    "without end."));
  EXPECT_EQ(platform_.Requests(kListDeployments).size(), GetParam().printed_ids.size());
}

INSTANTIATE_TEST_SUITE_P(
    Walks, ListRepeatedTokenTest,
    ::testing::Values(
        RepeatedTokenCase{"SameTokenEveryPage", {{"", "t"}, {"t", "t"}}, {"start", "t"}},
        RepeatedTokenCase{"CycleOverSeveralPages",
                          {{"", "a"}, {"a", "b"}, {"b", "c"}, {"c", "d"}, {"d", "b"}},
                          {"start", "a", "b", "c", "d"}}),
    [](const auto& p) { return p.param.name; });

// --endpoint is read as host:port and nothing else; a malformed one is refused before dialling.
TEST_F(DeploymentTest, MalformedEndpointIsRefusedBeforeDialling) {
  for (const std::string endpoint :
       {"127.0.0.1:75412", "127.0.0.1:9876 ", "127.0.0.1:9876/x", "127.0.0.1", "127.0.0.1:0"}) {
    ProcessResult r =
        RunNimbo({"alpha", "deployment", "list", "-p", "my_project", "--endpoint", endpoint});
    EXPECT_EQ(r.status, 1) << endpoint;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, Red("The endpoint \"" + endpoint +
                         "\" is not valid. Please specify it as <host>:<port>, where <host> is a "
                         "host name, an IPv4 address or an IPv6 address in brackets and <port> is "
                         "a number from 1 to 65535, for example \"127.0.0.1:9876\"."));
  }
  EXPECT_TRUE(platform_.calls().empty());
}

struct RefusedCase {
  std::vector<std::string> args;
  std::string message;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.args); }

class ListRefusedTest : public DeploymentTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(ListRefusedTest, RefusedBeforeAnyConnection) {
  std::vector<std::string> args = {"alpha", "deployment", "list"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  ProcessResult r = Run(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Red(GetParam().message));
  EXPECT_EQ(platform_.calls().size(), 0u);
}

const std::string kViewNames = "[UNSPECIFIED BASIC FULL]";
const std::string kFilterNames = "[ALL_DEPLOYMENTS NOT_STOPPED_DEPLOYMENTS STOPPED_DEPLOYMENTS]";

INSTANTIATE_TEST_SUITE_P(
    Checks, ListRefusedTest,
    ::testing::Values(
        RefusedCase{
            {"-p", "my_project", "--view", "bogus"},
            kCatchAll + "Invalid enum flag value: 'bogus'. Please use one of: " + kViewNames},
        // The enumeration check comes before the required-flag check.
        RefusedCase{
            {"--view", "bogus"},
            kCatchAll + "Invalid enum flag value: 'bogus'. Please use one of: " + kViewNames},
        // The last enumeration flag's check runs first.
        RefusedCase{
            {"-p", "my_project", "--view", "bogus", "--status-filter", "wrong"},
            kCatchAll + "Invalid enum flag value: 'wrong'. Please use one of: " + kFilterNames},
        // The conflict check comes first of all.
        RefusedCase{{"--all", "--page-token", "T", "--view", "bogus"},
                    "The flags \"all\" and \"page-token\" can not be set together. Please specify "
                    "either \"all\" or \"page-token\"."},
        RefusedCase{
            {},
            "A required flag is missing. Please make sure you specify:\n  -p, --project-name  "
            "        The project to list all deployments for. It must be lower case letters "
            "or numbers or underscores and 3-32 characters in length."},
        RefusedCase{{"-p", "x", "--page-size", "abc"},
                    kCatchAll +
                        "invalid argument \"abc\" for \"--page-size\" flag: strconv.ParseInt: "
                        "parsing \"abc\": invalid syntax"},
        RefusedCase{{"-p", "x", "--page-size", "-2147483649"},
                    kCatchAll + "invalid argument \"-2147483649\" for \"--page-size\" flag: "
                                "strconv.ParseInt: parsing \"-2147483649\": value out of range"}));

struct EnumCase {
  std::vector<std::string> args;
  int view;
  int filter;
  int page_size;
};
void PrintTo(const EnumCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.args); }

class ListEnumTest : public DeploymentTest, public ::testing::WithParamInterface<EnumCase> {};

TEST_P(ListEnumTest, SendsNumbersOfTheNamedValues) {
  std::vector<std::string> args = {"alpha", "deployment", "list", "-p", "my_project"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  ProcessResult r = Run(args);
  EXPECT_EQ(r.status, 0) << r.out;
  auto requests = platform_.Requests(kListDeployments);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].view(), GetParam().view);
  EXPECT_EQ(requests[0].deployment_stopped_status_filter(), GetParam().filter);
  EXPECT_EQ(requests[0].page_size(), GetParam().page_size);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ListEnumTest,
    ::testing::Values(EnumCase{{"--view", "basic"}, 1, 0, 20}, EnumCase{{"-v", "Basic"}, 1, 0, 20},
                      EnumCase{{"--view", ""}, 0, 0, 20},
                      EnumCase{{"-f", "stopped_deployments"}, 2, 2, 20},
                      EnumCase{{"--page-size", "0x7fffffff"}, 2, 0, 2147483647},
                      EnumCase{{"--page-size", "99"}, 2, 0, 99}));

TEST_F(DeploymentTest, CreateSendsLaunchConfigByteForByteAndPrintsFinishedDeployment) {
  dpb::Deployment created;
  created.set_id("42");
  created.set_name("my_dep");
  platform_.HandleUnary(kCreateDeployment, [](const auto&, lro::Operation* op) {
    op->set_name("operations/1");
    return grpc::Status::OK;
  });
  platform_.HandleUnary(kGetOperation, [created](const auto&, lro::Operation* op) {
    *op = DoneWithDeployment(created, "operations/1");
    return grpc::Status::OK;
  });
  const std::string bytes = "\xef\xbb\xbf\r\n\n{\"a\": 1}\r\n\n";
  std::string path = WriteFile("config.json", bytes);
  ProcessResult r = Run({"alpha", "deployment", "create", "-p", "my_project", "-n", "my_dep", "-c",
                         path, "--tag", "a,b", "--tag", "c"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, White("{\n  \"id\": \"42\",\n  \"name\": \"my_dep\"\n}"));
  auto requests = platform_.Requests(kCreateDeployment);
  ASSERT_EQ(requests.size(), 1u);
  const dpb::Deployment& sent = requests[0].deployment();
  EXPECT_EQ(sent.launch_config().config_json(), bytes);
  EXPECT_THAT(sent.tag(), ::testing::ElementsAre("a", "b", "c"));
  EXPECT_EQ(sent.project_name(), "my_project");
  EXPECT_EQ(sent.id(), "");
  auto polls = platform_.Requests(kGetOperation);
  ASSERT_EQ(polls.size(), 1u);
  EXPECT_EQ(polls[0].name(), "operations/1");
}

TEST_F(DeploymentTest, CreateWithAHugeNegativeRequestTimeoutFailsAtOnce) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  platform_.Handle(kCreateDeployment.path, [released](const ReceivedCall&, std::string*) {
    released.wait_for(std::chrono::seconds(30));
    return grpc::Status::OK;
  });
  ProcessResult r = Run({"alpha", "deployment", "create", "-p", "my_project", "-n", "my_dep", "-c",
                         WriteFile("config.json", "{}"), "--request-timeout=-500000h"});
  EXPECT_EQ(r.status, 4);
  EXPECT_THAT(r.out, HasSubstr("Encountered connection error: status code DeadlineExceeded: "));
  release.set_value();
}

TEST_F(DeploymentTest, CreateWithEmptyFileStillSendsLaunchConfig) {
  platform_.HandleUnary(kGetOperation, [](const auto&, lro::Operation* op) {
    op->set_done(true);  // no response: an empty deployment
    return grpc::Status::OK;
  });
  std::string path = WriteFile("empty.json", "");
  ProcessResult r = Run({"alpha", "deployment", "create", "-p", "pp_p", "-n", "nnn", "-c", path});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, White("{\n\n}"));
  auto requests = platform_.Requests(kCreateDeployment);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].deployment().has_launch_config());
  EXPECT_EQ(requests[0].deployment().launch_config().config_json(), "");
}

TEST_F(DeploymentTest, CreateRefusesUnreadableOrNonUtf8LaunchConfigWithoutSending) {
  std::string bad = WriteFile("latin1.json", "{\"name\": \"caf\xe9\"}");
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {(dir_ / "missing.json").string(),
       kCatchAll + "open " + (dir_ / "missing.json").string() + ": no such file or directory"},
      {dir_.string(), kCatchAll + "read " + dir_.string() + ": is a directory"},
      {"", kCatchAll + "open : no such file or directory"},
      {bad, "The launch configuration file \"" + bad +
                "\" is not valid UTF-8 text. Please save it as UTF-8 encoded JSON."},
  };
  for (const Case& c : cases) {
    ProcessResult r =
        Run({"alpha", "deployment", "create", "-p", "ppp", "-n", "nnn", "-c", c.path});
    EXPECT_EQ(r.status, 1) << c.path;
    EXPECT_EQ(r.out, Red(c.message));
  }
  EXPECT_EQ(platform_.calls().size(), 0u);
}

// A launch configuration larger than the largest request the service accepts is refused before
// anything is sent, and read no further: a link to /dev/zero never ends.
TEST_F(DeploymentTest, CreateRefusesALaunchConfigLargerThanARequestMayBe) {
  std::vector<std::string> paths = {WriteFile("big.json", std::string((4 << 20) + 1, ' '))};
  if (!kWindows) {
    std::filesystem::create_symlink("/dev/zero", dir_ / "zero.json");
    paths.push_back((dir_ / "zero.json").string());
  }
  for (const std::string& path : paths) {
    ProcessResult r = Run({"alpha", "deployment", "create", "-p", "ppp", "-n", "nnn", "-c", path});
    EXPECT_EQ(r.status, 1) << path;
    EXPECT_EQ(r.out, Red("The launch configuration file \"" + path +
                         "\" is larger than 4194304 bytes, the largest request the service "
                         "accepts."));
  }
  EXPECT_EQ(platform_.calls().size(), 0u);
}

// Process substitution gives the command a pipe with a writer: it is read to its end like a
// file, past the pipe's buffer, and refused like one when it holds more than a request may.
TEST_F(DeploymentTest, CreateReadsALaunchConfigFromProcessSubstitution) {
  if (kWindows) GTEST_SKIP() << "process substitution is a feature of POSIX shells";
  platform_.HandleUnary(kGetOperation, [](const auto&, lro::Operation* op) {
    op->set_done(true);
    return grpc::Status::OK;
  });
  const auto create_from = [this](const std::string& generator) {
    ProcessOptions options;
    options.env = {{"NO_COLOR", std::nullopt}};
    return RunProcess("/bin/bash",
                      {"-c",
                       "exec \"$0\" alpha deployment create -p ppp -n nnn --endpoint \"$1\" "
                       "-c <(" +
                           generator + ")",
                       NimboBinary(), platform_.target()},
                      options);
  };
  ProcessResult r = create_from("printf '{\\n  \"a\": 1\\n}\\r\\n'");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  r = create_from("head -c 1000000 /dev/zero | tr '\\0' ' '");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const auto requests = platform_.Requests(kCreateDeployment);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].deployment().launch_config().config_json(), "{\n  \"a\": 1\n}\r\n");
  EXPECT_EQ(requests[1].deployment().launch_config().config_json(), std::string(1000000, ' '));

  r = create_from("yes");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, HasSubstr("\" is larger than 4194304 bytes, the largest request the "
                               "service accepts."));
  EXPECT_EQ(platform_.Requests(kCreateDeployment).size(), 2u);
}

TEST_F(DeploymentTest, CreateWithoutRequiredFlagsListsThemSorted) {
  ProcessResult r = Run({"alpha", "deployment", "create"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.out,
      Red("Required flags are missing. Please make sure you specify the following required "
          "flags:\n  -c, --launch-config         The path to the deployment launch config.\n"
          "  -n, --name                  The name of the deployment. Read-only once created. "
          "You choose the deployment's name. It must be lower case letters or numbers or "
          "underscores and 3-32 characters in length.\n  -p, --project-name          The name "
          "of the project this deployment belongs to. Read-only once created. It must be "
          "lower case letters or numbers or underscores and 3-32 characters in length."));
}

TEST_F(DeploymentTest, DeleteReportsOperationErrorWithCodeNumberAndDetails) {
  platform_.HandleUnary(kDeleteDeployment, [](const auto& req, lro::Operation* op) {
    op->set_name("operations/" + req.id());
    return grpc::Status::OK;
  });
  platform_.HandleUnary(kGetOperation, [](const auto&, lro::Operation* op) {
    op->set_done(true);
    op->mutable_error()->set_code(9);
    op->mutable_error()->set_message("deployment is busy");
    return grpc::Status::OK;
  });
  ProcessResult r = Run({"alpha", "deployment", "delete", "--id", "5"});
  EXPECT_EQ(r.status, 1);
  const std::string text = "Long running operation failed with error 9: deployment is busy ([])";
  EXPECT_EQ(r.err, Red(text));
  EXPECT_EQ(r.out, Red(kCatchAll + text));
  ASSERT_EQ(platform_.Requests(kDeleteDeployment).size(), 1u);
  EXPECT_EQ(platform_.Requests(kDeleteDeployment)[0].id(), "5");
}

TEST_F(DeploymentTest, NotFoundWhilePollingEndsWithCodeName) {
  platform_.HandleUnary(kGetOperation, [](const auto&, lro::Operation*) {
    return grpc::Status(grpc::StatusCode::NOT_FOUND, "no such operation");
  });
  ProcessResult r = Run({"alpha", "deployment", "delete", "-i", "5", "--json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, MatchesPattern("\\{\"level\":\"error\",\"content\":\\{\"errorCode\":1,"
                                    "\"errorMessage\":\"Encountered an error during command "
                                    "execution: Long running operation failed with error NotFound: "
                                    "no such operation\"\\},\"timestamp\":\"[^\"]+\"\\}\n"));
}

TEST_F(DeploymentTest, TransientPollFailuresAreWarnedAndSurvived) {
  int polls = 0;
  platform_.HandleUnary(kGetOperation, [&polls](const auto&, lro::Operation* op) {
    if (++polls < 3) return grpc::Status(grpc::StatusCode::UNAVAILABLE, "try later");
    dpb::Deployment d;
    d.set_id("9");
    *op = DoneWithDeployment(d, "operations/x");
    return grpc::Status::OK;
  });
  ProcessResult r = Run({"alpha", "deployment", "delete", "-i", "9"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string warning = Yellow(
      "Failed to get long running operation status: rpc error: code = Unavailable desc = try "
      "later");
  EXPECT_EQ(r.err, warning + warning);
  EXPECT_EQ(r.out, White("{\n  \"id\": \"9\"\n}"));
}

TEST_F(DeploymentTest, GrpcStatusErrorExitsWithFour) {
  platform_.HandleUnary(kListDeployments, [](const auto&, auto*) {
    return grpc::Status(grpc::StatusCode::PERMISSION_DENIED, "not <yours> & never");
  });
  ProcessResult r = Run({"alpha", "deployment", "list", "-p", "my_project", "--json"});
  EXPECT_EQ(r.status, 4);
  EXPECT_THAT(r.out, HasSubstr("{\"errorCode\":4,\"errorMessage\":\"Encountered connection error: "
                               "status code PermissionDenied: not \\u003cyours\\u003e \\u0026 "
                               "never\"}"));
}

TEST(UnreachableServiceTest, RefusedConnectionPointsToTheLocalService) {
  // A port nobody listens on: bind then close to learn a free one.
  ProcessResult r =
      RunNimbo({"alpha", "deployment", "list", "-p", "my_project", "--endpoint", "127.0.0.1:1"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, Red("Unable to connect to local API service. Please ensure it is running with "
                       "\"gridctl service status\". (error 4)"));
}

}  // namespace
}  // namespace nimbo::testing
