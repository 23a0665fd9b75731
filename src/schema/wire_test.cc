// The wire contract of the two services as the generated code and the descriptor pool carry it.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.pb.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.pb.h"
#include "logfields.pb.h"
#include "schema/names.h"
#include "validator/validator.pb.h"

namespace nimbo::schema {
namespace {

namespace dep = ::corvane::gridara::deployment::v1alpha1;
namespace daemon = ::corvane::gridd::daemon;
using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptor;

constexpr char kDeploymentFile[] =
    "external_protos/corvane/gridara/deployment/v1alpha1/deployment.proto";
constexpr char kDaemonFile[] = "external_protos/corvane/int/gridd/daemon/daemon.proto";

const FileDescriptor& File(const char* name) {
  const FileDescriptor* file = DescriptorPool::generated_pool()->FindFileByName(name);
  EXPECT_NE(file, nullptr) << name;
  return *file;
}

const google::protobuf::MethodDescriptor& Method(const char* file, const char* method) {
  const google::protobuf::MethodDescriptor* m = File(file).service(0)->FindMethodByName(method);
  EXPECT_NE(m, nullptr) << method;
  return *m;
}

// The field numbers of an encoding, in the order in which they were written.
std::vector<int> FieldNumbers(const std::string& bytes) {
  google::protobuf::UnknownFieldSet fields;
  EXPECT_TRUE(fields.ParseFromString(bytes));
  std::vector<int> numbers;
  for (int i = 0; i < fields.field_count(); ++i) numbers.push_back(fields.field(i).number());
  return numbers;
}

TEST(WireTest, DeploymentFileDeclaresItsMessagesInSchemaOrder) {
  const std::vector<std::string> want = {"SetDeploymentWorkerFlagsRequest",
                                         "SetDeploymentWorkerFlagsResponse",
                                         "SetDeploymentTagsRequest",
                                         "SetDeploymentTagsResponse",
                                         "SetDeploymentWorkerCapacitiesRequest",
                                         "SetDeploymentWorkerCapacitiesResponse",
                                         "SetDeploymentWorkerRateLimitsRequest",
                                         "SetDeploymentWorkerRateLimitsResponse",
                                         "Deployment",
                                         "WorkerCapacity",
                                         "WorkerRateLimit",
                                         "LaunchConfig",
                                         "WorkerFlag",
                                         "PlayerInfo",
                                         "ListDeploymentsRequest",
                                         "ListDeploymentsResponse",
                                         "GetDeploymentRequest",
                                         "GetDeploymentResponse",
                                         "GetRunningDeploymentByNameRequest",
                                         "CreateDeploymentRequest",
                                         "CreateDeploymentMetadata",
                                         "UpdateDeploymentRequest",
                                         "UpdateDeploymentResponse",
                                         "StopDeploymentRequest",
                                         "StopDeploymentResponse",
                                         "DeleteDeploymentRequest",
                                         "DeleteDeploymentMetadata",
                                         "Filter",
                                         "StoppedStatusPropertyFilter",
                                         "DeploymentNamePropertyFilter",
                                         "TagsPropertyFilter",
                                         "CreateTimePropertyFilter",
                                         "StoppedTimePropertyFilter"};
  const FileDescriptor& file = File(kDeploymentFile);
  EXPECT_EQ(file.package(), "corvane.gridara.deployment.v1alpha1");
  std::vector<std::string> got;
  for (int i = 0; i < file.message_type_count(); ++i) got.push_back(file.message_type(i)->name());
  EXPECT_EQ(got, want);
  ASSERT_EQ(file.enum_type_count(), 1);
  EXPECT_EQ(file.enum_type(0)->name(), "ViewType");
  EXPECT_EQ(dep::Deployment_Status_descriptor()->index(), 0);
  EXPECT_EQ(dep::Deployment::descriptor()->index(), 8);
}

TEST(WireTest, RegistryFindsEveryTypeByFullName) {
  const DescriptorPool& pool = *DescriptorPool::generated_pool();
  const std::string pkg = "corvane.gridara.deployment.v1alpha1.";
  for (const char* name :
       {"ViewType", "Deployment.Status", "ListDeploymentsRequest.DeploymentStoppedStatusFilter",
        "StoppedStatusPropertyFilter.StoppedStatus", "DeploymentNamePropertyFilter.Operator",
        "TagsPropertyFilter.Operator", "CreateTimePropertyFilter.Operator",
        "StoppedTimePropertyFilter.Operator"}) {
    EXPECT_NE(pool.FindEnumTypeByName(pkg + name), nullptr) << name;
  }
  std::vector<std::string> messages;
  const FileDescriptor& file = File(kDeploymentFile);
  for (int i = 0; i < file.message_type_count(); ++i) {
    messages.push_back(file.message_type(i)->full_name());
  }
  EXPECT_EQ(messages.size(), 33u);
  for (const char* name :
       {"corvane.gridd.daemon.ShutdownRequest", "corvane.gridd.daemon.ShutdownResponse",
        "corvane.gridd.daemon.HealthCheckRequest", "corvane.gridd.daemon.HealthCheckResponse",
        "corvane.gridd.daemon.ProjectInfoRequest", "corvane.gridd.daemon.ProjectInfoResponse",
        "cli.Command", "cli.Flag", "cli.Request", "corvane.LogField", "validator.FieldValidator",
        "google.longrunning.Operation", "google.longrunning.GetOperationRequest",
        "google.rpc.Status"}) {
    messages.push_back(name);
  }
  for (const std::string& name : messages) {
    const Descriptor* type = pool.FindMessageTypeByName(name);
    ASSERT_NE(type, nullptr) << name;
    // A prototype exists, so a message of the type can be made from its name alone.
    EXPECT_NE(google::protobuf::MessageFactory::generated_factory()->GetPrototype(type), nullptr)
        << name;
  }
  EXPECT_NE(pool.FindEnumTypeByName("corvane.gridd.daemon.Status"), nullptr);
  EXPECT_NE(pool.FindFileByName(kDaemonFile), nullptr);
  EXPECT_NE(pool.FindFileByName("logfields.proto"), nullptr);
}

TEST(WireTest, ServicesHaveTheirMethodPathsInOrder) {
  struct Case {
    const char* file;
    std::vector<std::string> paths;
  };
  const std::string d = "/corvane.gridara.deployment.v1alpha1.DeploymentService/";
  const Case cases[] = {
      {kDeploymentFile,
       {d + "ListDeployments", d + "GetDeployment", d + "GetRunningDeploymentByName",
        d + "CreateDeployment", d + "DeleteDeployment", d + "UpdateDeployment",
        d + "StopDeployment", d + "SetDeploymentWorkerFlags", d + "SetDeploymentTags",
        d + "SetDeploymentWorkerCapacities", d + "SetDeploymentWorkerRateLimits"}},
      {kDaemonFile,
       {"/corvane.gridd.daemon.DaemonService/Shutdown",
        "/corvane.gridd.daemon.DaemonService/HealthCheck",
        "/corvane.gridd.daemon.DaemonService/GetProjectInfo"}},
      {"google/longrunning/operations.proto", {"/google.longrunning.Operations/GetOperation"}},
  };
  for (const Case& c : cases) {
    const FileDescriptor& file = File(c.file);
    ASSERT_EQ(file.service_count(), 1) << c.file;
    std::vector<std::string> got;
    for (int i = 0; i < file.service(0)->method_count(); ++i) {
      const auto* method = file.service(0)->method(i);
      EXPECT_FALSE(method->client_streaming() || method->server_streaming()) << method->name();
      got.push_back("/" + file.service(0)->full_name() + "/" + method->name());
    }
    EXPECT_EQ(got, c.paths) << c.file;
  }
  EXPECT_EQ(Method(kDeploymentFile, "CreateDeployment").output_type()->full_name(),
            "google.longrunning.Operation");
}

TEST(WireTest, CreateRequestCarriesTheDeploymentUnderFieldTwo) {
  dep::CreateDeploymentRequest request;
  request.mutable_deployment()->set_name("abc");
  EXPECT_EQ(request.SerializeAsString(), std::string("\x12\x05\x1a\x03"
                                                     "abc",
                                                     7));
  EXPECT_TRUE(dep::CreateDeploymentRequest::descriptor()->IsReservedNumber(1));
}

TEST(WireTest, DefaultListRequestEncodesToNothing) {
  dep::ListDeploymentsRequest request;
  request.set_page_size(0);
  request.set_project_name("");
  request.set_view(dep::UNSPECIFIED);
  request.set_deployment_stopped_status_filter(dep::ListDeploymentsRequest::ALL_DEPLOYMENTS);
  EXPECT_EQ(request.SerializeAsString(), "");
}

TEST(WireTest, DeploymentNeverWritesFieldSix) {
  dep::Deployment deployment;
  // Set every field, so the encoding shows every number the message can write.
  const google::protobuf::Reflection& r = *deployment.GetReflection();
  const Descriptor& type = *dep::Deployment::descriptor();
  for (int i = 0; i < type.field_count(); ++i) {
    const auto* f = type.field(i);
    if (f->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) {
      google::protobuf::Message* sub =
          f->is_repeated() ? r.AddMessage(&deployment, f) : r.MutableMessage(&deployment, f);
      (void)sub;
    } else if (f->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_ENUM) {
      r.SetEnumValue(&deployment, f, 500);
    } else if (f->is_repeated()) {
      r.AddString(&deployment, f, "x");
    } else {
      r.SetString(&deployment, f, "x");
    }
  }
  std::vector<int> want;
  for (int n = 1; n <= 20; ++n) {
    if (n != 6) want.push_back(n);
  }
  EXPECT_EQ(FieldNumbers(deployment.SerializeAsString()), want);
  EXPECT_TRUE(type.IsReservedNumber(6));
}

TEST(WireTest, UnknownFieldsSurviveReEncoding) {
  // id "id", then field 6 (varint 7) and field 99 (varint 1), which this schema does not know.
  const std::string bytes("\x0a\x02id\x30\x07\x98\x06\x01", 9);
  dep::Deployment deployment;
  ASSERT_TRUE(deployment.ParseFromString(bytes));
  EXPECT_EQ(deployment.id(), "id");
  EXPECT_EQ(deployment.SerializeAsString(), bytes);
  deployment.DiscardUnknownFields();
  EXPECT_EQ(deployment.SerializeAsString(), std::string("\x0a\x02id", 4));
}

TEST(WireTest, EnumerationNumbersAndNames) {
  struct Case {
    const google::protobuf::EnumDescriptor* type;
    int number;
    const char* name;
  };
  const Case cases[] = {
      {dep::Deployment_Status_descriptor(), 100, "STARTING"},
      {dep::Deployment_Status_descriptor(), 500, "ERROR"},
      {dep::Deployment_Status_descriptor(), 150, "150"},
      {dep::Deployment_Status_descriptor(), 1, "1"},
      {dep::Deployment_Status_descriptor(), -7, "-7"},
      {dep::ListDeploymentsRequest_DeploymentStoppedStatusFilter_descriptor(), 1,
       "NOT_STOPPED_DEPLOYMENTS"},
      {dep::ListDeploymentsRequest_DeploymentStoppedStatusFilter_descriptor(), 2,
       "STOPPED_DEPLOYMENTS"},
      {dep::StoppedStatusPropertyFilter_StoppedStatus_descriptor(), 1, "STOPPED_DEPLOYMENTS"},
      {dep::StoppedStatusPropertyFilter_StoppedStatus_descriptor(), 2, "NOT_STOPPED_DEPLOYMENTS"},
      {dep::ViewType_descriptor(), 2, "FULL"},
      {dep::CreateTimePropertyFilter_Operator_descriptor(), 4, "GREATER_THAN_OR_EQUAL"},
      {daemon::Status_descriptor(), 4, "UNHEALTHY"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EnumValueName(*c.type, c.number), c.name) << c.type->full_name() << " " << c.number;
  }
}

TEST(WireTest, UnnamedEnumerationNumberTravelsUnchanged) {
  dep::Deployment deployment;
  deployment.set_status(static_cast<dep::Deployment_Status>(150));
  dep::Deployment decoded;
  ASSERT_TRUE(decoded.ParseFromString(deployment.SerializeAsString()));
  EXPECT_EQ(decoded.status(), 150);
}

TEST(WireTest, FilterHoldsOneMemberOfItsOneof) {
  dep::Filter filter;
  filter.mutable_tags_property_filter()->set_tag("t");
  EXPECT_EQ(filter.filter_type_case(), dep::Filter::kTagsPropertyFilter);
  EXPECT_FALSE(filter.has_create_time_property_filter());
  filter.mutable_create_time_property_filter();
  EXPECT_FALSE(filter.has_tags_property_filter());
  EXPECT_EQ(dep::Filter::descriptor()->oneof_decl(0)->name(), "filter_type");
  EXPECT_EQ(dep::Filter::descriptor()->oneof_decl(0)->field_count(), 5);
}

TEST(WireTest, AnnotationsAreReadableFromDescriptors) {
  auto field = [](const Descriptor* type, const char* name) -> const auto& {
    return type->FindFieldByName(name)->options();
  };
  const auto& page_size = field(dep::ListDeploymentsRequest::descriptor(), "page_size");
  EXPECT_EQ(page_size.GetExtension(::cli::flag).default_value(), "20");
  EXPECT_TRUE(page_size.GetExtension(validator::field).has_int_gt());
  EXPECT_EQ(page_size.GetExtension(validator::field).int_gt(), -1);
  EXPECT_EQ(page_size.GetExtension(validator::field).int_lt(), 51);

  const auto& view = field(dep::ListDeploymentsRequest::descriptor(), "view");
  EXPECT_EQ(view.GetExtension(::cli::flag).shorthand(), "v");
  EXPECT_EQ(view.GetExtension(::cli::flag).default_value(), "FULL");

  const auto& filter =
      field(dep::ListDeploymentsRequest::descriptor(), "deployment_stopped_status_filter");
  EXPECT_EQ(filter.GetExtension(::cli::flag).name(), "status-filter");

  const auto& config = field(dep::LaunchConfig::descriptor(), "config_json");
  EXPECT_EQ(config.GetExtension(::cli::flag).name(), "launch-config");
  EXPECT_EQ(config.GetExtension(::cli::flag).shorthand(), "c");
  EXPECT_TRUE(config.GetExtension(::cli::flag).required());

  const auto& deployment = field(dep::CreateDeploymentRequest::descriptor(), "deployment");
  EXPECT_TRUE(deployment.GetExtension(::cli::flag).include_nested());
  EXPECT_TRUE(deployment.GetExtension(validator::field).msg_exists());

  EXPECT_EQ(field(dep::Deployment::descriptor(), "name").GetExtension(corvane::logfield).name(),
            "deployment_name");
  EXPECT_FALSE(field(dep::Deployment::descriptor(), "region_code").HasExtension(::cli::flag));
  EXPECT_TRUE(field(dep::Deployment::descriptor(), "player_info").deprecated());

  const auto& create = Method(kDeploymentFile, "CreateDeployment").options();
  EXPECT_EQ(create.GetExtension(::cli::command).use(), "create");
  EXPECT_EQ(create.GetExtension(::cli::command).short_(), "Start a deployment.");
  EXPECT_FALSE(Method(kDeploymentFile, "GetDeployment").options().HasExtension(::cli::command));
  EXPECT_EQ(Method(kDaemonFile, "HealthCheck").options().GetExtension(::cli::command).use(),
            "health-check");
}

}  // namespace
}  // namespace nimbo::schema
