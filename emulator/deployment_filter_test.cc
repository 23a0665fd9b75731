/*
 * Table tests for MatchesQuery and ApplyView. Each case parses a text-form ListDeploymentsRequest,
 * sets its project to "proj" and runs it over the four fixture deployments. The ids of the
 * matches, joined in fixture order, are compared with the expected string; an empty string means
 * nothing matched. Deployment 4 sits in another project and never appears, and deployment 3 has no
 * start or stop time, so no time filter selects it. The view test compares ShortDebugString forms,
 * which fixes both which fields survive and their printed order.
 */
#include "emulator/deployment_filter.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbo::emulator {
namespace {

namespace dep = corvane::gridara::deployment::v1alpha1;

template <typename M>
M Parse(const std::string& text) {
  M message;
  // A parse failure is recorded as a non-fatal failure that shows the text. The message is still
  // returned, so the case runs on and reports its own mismatch too.
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
  return message;
}

// Three deployments of project "proj" (started at 100, 200 and 300 seconds; "beta" stopped at
// 400) and one of another project.
std::vector<dep::Deployment> Fixture() {
  // The ids are single characters, so a joined result such as "13" can be read only one way.
  return {
      Parse<dep::Deployment>(R"(id: "1" project_name: "proj" name: "alpha" status: RUNNING
                                tag: "red" tag: "blue_ish" start_time { seconds: 100 })"),
      Parse<dep::Deployment>(R"(id: "2" project_name: "proj" name: "beta" status: STOPPED
                                tag: "green" start_time { seconds: 200 }
                                stop_time { seconds: 400 })"),
      Parse<dep::Deployment>(R"(id: "3" project_name: "proj" name: "alphabet" status: STARTING)"),
      Parse<dep::Deployment>(R"(id: "4" project_name: "other" name: "alpha" status: RUNNING)"),
  };
}

TEST(DeploymentFilterTest, QueriesSelectTheMatchingDeployments) {
  struct Case {
    const char* label;
    std::string query;  // text form of a ListDeploymentsRequest; project "proj" is added
    std::string want;   // ids of the matching deployments
  };
  // Worked cases: CONTAINS "e" matches "red" and "green", giving "12". NOT_CONTAINS "blue" drops
  // deployment 1 for "blue_ish" and keeps deployment 3, which has no tags, giving "23".
  // GREATER_THAN (99 s, 999999999 ns) admits 100 s and 200 s. An empty stopped_time bound is (0,
  // 0), so 400 s is greater. LESS_THAN_OR_EQUAL 399 s excludes the stop at 400 s.
  const Case cases[] = {
      {"project only", "", "123"},
      {"exact deployment name", R"(deployment_name: "alpha")", "1"},
      {"not stopped", "deployment_stopped_status_filter: NOT_STOPPED_DEPLOYMENTS", "13"},
      {"stopped", "deployment_stopped_status_filter: STOPPED_DEPLOYMENTS", "2"},
      {"unnamed status filter number is all", "deployment_stopped_status_filter: 9", "123"},
      // The property filter numbers its stopped statuses the other way round.
      {"property stopped (1)", "filters { stopped_status_property_filter { stopped_status: 1 } }",
       "2"},
      {"property not stopped (2)",
       "filters { stopped_status_property_filter { stopped_status: 2 } }", "13"},
      {"name equal", R"(filters { deployment_name_property_filter { deployment_name: "alpha" } })",
       "1"},
      {"name contains",
       R"(filters { deployment_name_property_filter { operator: CONTAINS deployment_name: "alph" } })",
       "13"},
      {"name not contains",
       R"(filters { deployment_name_property_filter { operator: NOT_CONTAINS deployment_name: "alph" } })",
       "2"},
      {"unnamed operator is equal",
       R"(filters { deployment_name_property_filter { operator: 7 deployment_name: "alpha" } })",
       "1"},
      {"tag equal", R"(filters { tags_property_filter { tag: "red" } })", "1"},
      {"tag equal is whole tag", R"(filters { tags_property_filter { tag: "blue" } })", ""},
      {"tag contains", R"(filters { tags_property_filter { operator: CONTAINS tag: "e" } })", "12"},
      {"tag not contains",
       R"(filters { tags_property_filter { operator: NOT_CONTAINS tag: "blue" } })", "23"},
      {"created at", "filters { create_time_property_filter { create_time { seconds: 200 } } }",
       "2"},
      {"created before",
       "filters { create_time_property_filter { operator: LESS_THAN create_time { seconds: 200 } } "
       "}",
       "1"},
      {"created at or before",
       "filters { create_time_property_filter { operator: LESS_THAN_OR_EQUAL "
       "create_time { seconds: 200 } } }",
       "12"},
      {"created after",
       "filters { create_time_property_filter { operator: GREATER_THAN create_time { seconds: 100 "
       "} } }",
       "2"},
      {"created at or after, far future bound",
       "filters { create_time_property_filter { operator: GREATER_THAN_OR_EQUAL "
       "create_time { seconds: 253402300799 } } }",
       ""},
      {"created after, nanoseconds count",
       "filters { create_time_property_filter { operator: GREATER_THAN "
       "create_time { seconds: 99 nanos: 999999999 } } }",
       "12"},
      {"stopped at", "filters { stopped_time_property_filter { stopped_time { seconds: 400 } } }",
       "2"},
      {"stopped before",
       "filters { stopped_time_property_filter { operator: LESS_THAN stopped_time { seconds: 500 } "
       "} }",
       "2"},
      {"stopped at or before",
       "filters { stopped_time_property_filter { operator: LESS_THAN_OR_EQUAL "
       "stopped_time { seconds: 399 } } }",
       ""},
      {"stopped after",
       "filters { stopped_time_property_filter { operator: GREATER_THAN stopped_time { } } }", "2"},
      {"stopped at or after",
       "filters { stopped_time_property_filter { operator: GREATER_THAN_OR_EQUAL "
       "stopped_time { seconds: 400 } } }",
       "2"},
      {"filters all hold",
       R"(filters { deployment_name_property_filter { operator: CONTAINS deployment_name: "alph" } }
          filters { stopped_status_property_filter { stopped_status: NOT_STOPPED_DEPLOYMENTS } }
          filters { tags_property_filter { tag: "red" } })",
       "1"},
      {"empty filter matches all", "filters { }", "123"},
  };
  const std::vector<dep::Deployment> deployments = Fixture();
  for (const Case& c : cases) {
    // Empty query text parses to a default request, which makes the "project only" case.
    auto query = Parse<dep::ListDeploymentsRequest>(c.query);
    query.set_project_name("proj");
    std::string got;
    // Iterating in fixture order fixes the order of ids in the joined result.
    for (const dep::Deployment& d : deployments) {
      if (MatchesQuery(query, d)) got += d.id();
    }
    EXPECT_EQ(got, c.want) << c.label;
  }
}

TEST(DeploymentFilterTest, BasicViewLeavesOutWorkerDataAndPlayerInfo) {
  const auto full = Parse<dep::Deployment>(R"(
      id: "1" name: "alpha" tag: "red" description: "d" launch_config { config_json: "{}" }
      worker_flags { key: "k" } player_info { capacity: 3 }
      worker_connection_capacities { max_capacity: 2 }
      worker_connection_rate_limits { requests_in_duration: 5 })");
  // The trimmed copy leaves `full` unchanged as the reference for the loop below.
  auto basic = full;
  ApplyView(dep::BASIC, &basic);
  // description is printed after launch_config even though it was written before it. Debug strings
  // list fields by field number, not by input order.
  EXPECT_EQ(basic.ShortDebugString(),
            R"(id: "1" name: "alpha" tag: "red" launch_config { config_json: "{}" } )"
            R"(description: "d")");
  // 42 is a view number with no name. Like FULL and UNSPECIFIED, it must leave every field in
  // place.
  for (auto view : {dep::FULL, dep::UNSPECIFIED, static_cast<dep::ViewType>(42)}) {
    auto kept = full;
    ApplyView(view, &kept);
    EXPECT_EQ(kept.ShortDebugString(), full.ShortDebugString()) << view;
  }
}

}  // namespace
}  // namespace nimbo::emulator
