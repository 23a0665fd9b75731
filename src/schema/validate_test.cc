/*
 * Tests Validate against the deployment and daemon schemas. A table of text-format messages, each
 * with the exact error text expected, covers patterns, bounds, presence, nested paths and the
 * order in which checks run. A second test counts and compiles every annotated pattern, and a
 * third runs Validate from eight threads at once against the shared cache.
 */
#include "schema/validate.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.pb.h"
#include "validator/validator.pb.h"

namespace nimbo::schema {
namespace {

namespace dep = ::corvane::gridara::deployment::v1alpha1;
namespace daemon = ::corvane::gridd::daemon;
using google::protobuf::Message;

// Rule texts as Validate renders them; they must match the annotated regexes character for
// character.
constexpr char kNamePattern[] = R"(must be a string conforming to regex "^[a-z0-9_]{3,32}$")";
constexpr char kTagPattern[] = R"(must be a string conforming to regex "^[a-zA-Z0-9_]{3,32}$")";
// The ^$ branch admits the empty string, so an unset deployment name passes, while any other value
// must match the second branch.
constexpr char kListNamePattern[] =
    R"(must be a string conforming to regex "^$|^[a-z0-9_]{3,32}$")";

// A text that fails to parse is only recorded by EXPECT_TRUE; the partly filled message is still
// returned and validated.
std::unique_ptr<Message> Parse(const Message& prototype, const std::string& text) {
  std::unique_ptr<Message> message(prototype.New());
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, message.get())) << text;
  return message;
}

// Holds the prototype by reference to a default instance, which lives for the whole process; Parse
// calls New() on it to get the case's concrete type.
struct Case {
  const char* label;
  const Message& prototype;
  std::string text;  // the message in text format
  std::string want;  // the error's text; empty when the message passes
};

// Expected text for a name-pattern failure, e.g. Name("ab") gives value 'ab' followed by the name
// rule.
std::string Name(const std::string& value) { return "value '" + value + "' " + kNamePattern; }

// Exactly the upper limit of {3,32}; k32 plus "b" is 33 characters and fails.
const std::string k32(32, 'a');
// Satisfies both Deployment patterns, so cases append one field to it and see only that field's
// rule.
const std::string kValid = R"(project_name: "my_project" name: "my_dep")";

TEST(ValidateTest, ReportsTheFirstFailingCheckWithItsFieldPath) {
  // Several cases pin the order of checks. Both names fail in "only the first failure", yet
  // ProjectName is reported, so project_name is numbered below name; "page size -1 before the
  // name" likewise stops at PageSize. An unset string is matched as "", which is why empty and
  // default messages fail on ProjectName. A name with a trailing line break fails because $
  // matches only at the end of the text. A bad repeated element, such as the short tag or the
  // second listed deployment, is reported without an index. The response with no deployment passes
  // because nothing demands its presence and an unset sub-message is skipped.
  const Case cases[] = {
      // Deployment: patterns on project name, name and each tag.
      {"valid deployment", dep::Deployment::default_instance(), kValid, ""},
      {"project name with capitals", dep::Deployment::default_instance(),
       R"(project_name: "My_Project" name: "my_dep")",
       "invalid field ProjectName: " + Name("My_Project")},
      {"only the first failure", dep::Deployment::default_instance(),
       R"(project_name: "X" name: "Y")", "invalid field ProjectName: " + Name("X")},
      {"empty project name", dep::Deployment::default_instance(), R"(name: "my_dep")",
       "invalid field ProjectName: " + Name("")},
      {"bad name", dep::Deployment::default_instance(), R"(project_name: "my_project" name: "a-b")",
       "invalid field Name: " + Name("a-b")},
      {"32 characters", dep::Deployment::default_instance(),
       "project_name: '" + k32 + "' name: 'my_dep'", ""},
      {"33 characters", dep::Deployment::default_instance(),
       "project_name: '" + k32 + "b' name: 'my_dep'",
       "invalid field ProjectName: " + Name(k32 + "b")},
      {"trailing line break", dep::Deployment::default_instance(),
       R"(project_name: "my_project" name: "my_dep\n")", "invalid field Name: " + Name("my_dep\n")},
      {"two characters", dep::Deployment::default_instance(),
       R"(project_name: "my_project" name: "ab")", "invalid field Name: " + Name("ab")},
      {"mixed-case tags pass", dep::Deployment::default_instance(),
       kValid + R"( tag: "good_tag" tag: "Good_Tag")", ""},
      {"short tag, no index in the path", dep::Deployment::default_instance(),
       kValid + R"( tag: "good_tag" tag: "x")",
       std::string("invalid field Tag: value 'x' ") + kTagPattern},
      {"mixed case is no project name", dep::Deployment::default_instance(),
       R"(project_name: "Good_Tag" name: "my_dep")",
       "invalid field ProjectName: " + Name("Good_Tag")},
      {"well-known and plain sub-messages pass", dep::Deployment::default_instance(),
       kValid + R"( launch_config { config_json: "{}" } worker_flags { key: "k" }
                    player_info { capacity: -3 } start_time { seconds: -1 }
                    worker_connection_rate_limits { duration { seconds: 1 } }
                    expiry_time { nanos: 5 })",
       ""},

      // CreateDeploymentRequest and UpdateDeploymentRequest: presence, then the nested check.
      {"create without deployment", dep::CreateDeploymentRequest::default_instance(), "",
       "invalid field Deployment: message must exist"},
      {"create with empty deployment", dep::CreateDeploymentRequest::default_instance(),
       "deployment {}", "invalid field Deployment.ProjectName: " + Name("")},
      {"create with bad project name", dep::CreateDeploymentRequest::default_instance(),
       R"(deployment { project_name: "My_Project" name: "my_dep" })",
       "invalid field Deployment.ProjectName: " + Name("My_Project")},
      {"create with valid deployment", dep::CreateDeploymentRequest::default_instance(),
       "deployment {" + kValid + "}", ""},
      {"update without deployment", dep::UpdateDeploymentRequest::default_instance(),
       "update_mask { paths: 'name' }", "invalid field Deployment: message must exist"},
      {"capacity three levels down", dep::UpdateDeploymentRequest::default_instance(),
       "deployment {" + kValid +
           " worker_connection_capacities { max_capacity: 3 }"
           " worker_connection_capacities { max_capacity: -5 } }",
       "invalid field Deployment.WorkerConnectionCapacities.MaxCapacity: "
       "value '-5' must be greater than '-1'"},
      {"capacity zero", dep::UpdateDeploymentRequest::default_instance(),
       "deployment {" + kValid + " worker_connection_capacities { max_capacity: 0 } }", ""},
      {"capacity in its own request", dep::SetDeploymentWorkerCapacitiesRequest::default_instance(),
       "worker_connection_capacities { max_capacity: -1 }",
       "invalid field WorkerConnectionCapacities.MaxCapacity: value '-1' must be greater than "
       "'-1'"},

      // ListDeploymentsRequest: project name, page size bounds, then the optional name.
      {"list defaults need a project", dep::ListDeploymentsRequest::default_instance(), "",
       "invalid field ProjectName: " + Name("")},
      {"page size 0", dep::ListDeploymentsRequest::default_instance(),
       "project_name: 'my_project' page_size: 0", ""},
      {"page size 50", dep::ListDeploymentsRequest::default_instance(),
       "project_name: 'my_project' page_size: 50", ""},
      {"page size 51", dep::ListDeploymentsRequest::default_instance(),
       "project_name: 'my_project' page_size: 51",
       "invalid field PageSize: value '51' must be less than '51'"},
      {"page size -1 before the name", dep::ListDeploymentsRequest::default_instance(),
       "project_name: 'my_project' page_size: -1 deployment_name: 'ab'",
       "invalid field PageSize: value '-1' must be greater than '-1'"},
      {"project before page size", dep::ListDeploymentsRequest::default_instance(),
       "project_name: 'P' page_size: 99", "invalid field ProjectName: " + Name("P")},
      {"deployment name ab", dep::ListDeploymentsRequest::default_instance(),
       "project_name: 'my_project' deployment_name: 'ab'",
       std::string("invalid field DeploymentName: value 'ab' ") + kListNamePattern},
      {"deployment name with line break", dep::ListDeploymentsRequest::default_instance(),
       R"(project_name: "my_project" deployment_name: "\n")",
       std::string("invalid field DeploymentName: value '\n' ") + kListNamePattern},
      {"filters pass", dep::ListDeploymentsRequest::default_instance(),
       "project_name: 'my_project' view: BASIC page_token: '%%'"
       " filters { create_time_property_filter { operator: LESS_THAN create_time { seconds: 9 } } }"
       " filters { tags_property_filter { tag: 'x' } }"
       " filters { deployment_name_property_filter { deployment_name: 'A B' } } filters {}",
       ""},
      {"filter on its own", dep::Filter::default_instance(),
       "stopped_time_property_filter { stopped_time { seconds: 1 } }", ""},

      // Responses and the other requests.
      {"second listed deployment", dep::ListDeploymentsResponse::default_instance(),
       "deployments {" + kValid + "} deployments { project_name: 'my_project' }",
       "invalid field Deployments.Name: " + Name("")},
      {"get response", dep::GetDeploymentResponse::default_instance(),
       "deployment { name: 'my_dep' }", "invalid field Deployment.ProjectName: " + Name("")},
      {"absent deployment in a response", dep::UpdateDeploymentResponse::default_instance(), "",
       ""},
      {"get request", dep::GetDeploymentRequest::default_instance(), "id: '' view: FULL",
       "invalid field ProjectName: " + Name("")},
      {"running deployment needs a name",
       dep::GetRunningDeploymentByNameRequest::default_instance(), "project_name: 'my_project'",
       "invalid field DeploymentName: " + Name("")},
      {"stop request", dep::StopDeploymentRequest::default_instance(), "project_name: 'my_project'",
       ""},
      {"delete with empty id", dep::DeleteDeploymentRequest::default_instance(), "id: ''", ""},
      {"tags request has no pattern", dep::SetDeploymentTagsRequest::default_instance(),
       "tags: 'x' tags: ''", ""},

      // The local API service's messages carry no rules.
      {"health check", daemon::HealthCheckResponse::default_instance(), "status: UNHEALTHY", ""},
      {"project info", daemon::ProjectInfoResponse::default_instance(),
       R"(project_file_path: "C:\\x\n")", ""},
      {"shutdown", daemon::ShutdownRequest::default_instance(), "", ""},
  };
  // In "capacity three levels down", the first capacity entry passes and the second, -5, fails
  // int_gt -1. The failure climbs through the repeated field and the deployment, giving
  // Deployment.WorkerConnectionCapacities.MaxCapacity. The page size cases show both bounds are
  // strict: 0 and 50 pass, 51 fails less than 51, and -1 fails greater than -1.
  for (const Case& c : cases) {
    Error err = Validate(*Parse(c.prototype, c.text));
    // The full text is compared, so a change to path joining, member names or rule wording shows
    // up here.
    EXPECT_EQ(err.text(), c.want) << c.label;
    // ok() is checked separately, so a failing Error with empty text, or a passing one with text,
    // is caught too.
    EXPECT_EQ(err.ok(), c.want.empty()) << c.label;
  }
}

// Walks only the top-level message types of the deployment file, not types nested inside them, and
// compiles each non-empty regex with RE2's default options.
TEST(ValidateTest, EveryAnnotatedPatternCompiles) {
  const google::protobuf::FileDescriptor* file = dep::Deployment::descriptor()->file();
  int patterns = 0;
  for (int m = 0; m < file->message_type_count(); ++m) {
    const google::protobuf::Descriptor* type = file->message_type(m);
    for (int f = 0; f < type->field_count(); ++f) {
      const std::string& regex = type->field(f)->options().GetExtension(validator::field).regex();
      if (regex.empty()) continue;
      ++patterns;
      EXPECT_TRUE(RE2(regex).ok()) << type->field(f)->full_name();
    }
  }
  // Pins the number of annotated patterns found, so adding or removing one means updating this
  // count.
  EXPECT_EQ(patterns, 9);
}

// Both messages make nested types compile into the cache, so eight threads racing through the
// first lookups must still agree with the single-threaded answers.
TEST(ValidateTest, GivesTheSameAnswersOnManyThreads) {
  auto bad =
      Parse(dep::UpdateDeploymentRequest::default_instance(),
            "deployment {" + kValid + " worker_connection_capacities { max_capacity: -5 } }");
  auto good =
      Parse(dep::ListDeploymentsResponse::default_instance(), "deployments {" + kValid + "}");
  std::vector<std::thread> threads;
  // One counter per thread, so no two threads write the same element; comparing the whole vector
  // shows which thread went wrong.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is captured by value so each thread keeps its own index; the rest is captured by reference
    // and outlives the threads because they are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Counts a rejected good message or an accepted bad one, over 200 rounds per thread.
        if (Validate(*bad).ok() || !Validate(*good).ok()) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace nimbo::schema
