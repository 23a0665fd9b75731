#include "log/proto_json.h"

#include <google/protobuf/any.pb.h>
#include <gtest/gtest.h>

#include "log/testdata/log_fixture.pb.h"

namespace nimbo::log {
namespace {

using testdata::Deployment;
using testdata::ListDeploymentsResponse;

Deployment FullDeployment() {
  Deployment d;
  d.set_id("d-1");
  d.set_project_name("proj");
  d.set_name("web <1>");
  d.set_status(testdata::RUNNING);
  d.set_size_bytes(9007199254740993);
  d.set_ratio(0.5);
  d.set_pinned(true);
  d.mutable_start_time()->set_seconds(1572859800);
  d.mutable_lifetime()->set_seconds(90);
  d.mutable_lifetime()->set_nanos(500000000);
  d.add_regions("eu");
  d.add_regions("us");
  d.mutable_parent();  // set, but with no field of its own
  return d;
}

TEST(ProtoToIndentedJson, LaysOutTheJsonMappingInDeclarationOrder) {
  std::string json;
  ASSERT_TRUE(ProtoToIndentedJson(FullDeployment(), &json).ok());
  EXPECT_EQ(json,
            "{\n"
            "  \"id\": \"d-1\",\n"
            "  \"projectName\": \"proj\",\n"
            "  \"name\": \"web \\u003c1\\u003e\",\n"
            "  \"status\": \"RUNNING\",\n"
            "  \"sizeBytes\": \"9007199254740993\",\n"
            "  \"ratio\": 0.5,\n"
            "  \"pinned\": true,\n"
            "  \"startTime\": \"2019-11-04T09:30:00Z\",\n"
            "  \"lifetime\": \"90.500s\",\n"
            "  \"regions\": [\n"
            "    \"eu\",\n"
            "    \"us\"\n"
            "  ],\n"
            "  \"parent\": {}\n"
            "}");
}

TEST(ProtoToIndentedJson, WritesAMessageWithNoFieldSetAsBracesAroundAnEmptyLine) {
  std::string json;
  ASSERT_TRUE(ProtoToIndentedJson(ListDeploymentsResponse(), &json).ok());
  EXPECT_EQ(json, "{\n\n}");
}

TEST(ProtoToJson, IsCompactAndLeavesDefaultsOut) {
  ListDeploymentsResponse response;
  Deployment* d = response.add_deployments();
  d->set_id("i");
  d->set_status(testdata::STOPPED);
  std::string json;
  ASSERT_TRUE(ProtoToJson(response, &json).ok());
  EXPECT_EQ(json, R"({"deployments":[{"id":"i","status":"STOPPED"}]})");
}

TEST(ProtoToJson, ReportsWhatTheMappingRefuses) {
  google::protobuf::Any any;
  any.set_type_url("type.googleapis.com/no.such.Type");
  any.set_value("x");
  std::string json;
  EXPECT_EQ(ProtoToJson(any, &json).text(), "Invalid type URL, unknown type: no.such.Type");
  EXPECT_EQ(ProtoToIndentedJson(any, &json).text(), "Invalid type URL, unknown type: no.such.Type");
}

}  // namespace
}  // namespace nimbo::log
