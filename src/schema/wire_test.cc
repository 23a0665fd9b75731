// The wire contract of the deployment and daemon schemas: a dump of their descriptors compared
// with a committed golden file (UPDATE_GOLDEN=1 rewrites it), the byte encodings the services
// rely on, and the names the tool gives enumeration numbers.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.pb.h"
#include "schema/names.h"
#include "support/golden.h"

namespace nimbo::schema {
namespace {

namespace dep = ::corvane::gridara::deployment::v1alpha1;
namespace daemon = ::corvane::gridd::daemon;
using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::MethodDescriptor;
using google::protobuf::ServiceDescriptor;

// Writes a schema's descriptors as indented text: one line per element, each followed by the
// element's options (custom annotations included) in protobuf's text format.
class Dump {
 public:
  // Appends the file's header lines, then its options, enums, messages and services in declaration
  // order at depth 1, and returns all of text_. text_ is never cleared, so a Dump serves one file,
  // and each test makes a fresh one.
  std::string File(const FileDescriptor& file) {
    Line(0, "file " + file.name());
    Line(1, "package " + file.package());
    Line(1, std::string("syntax ") + FileDescriptor::SyntaxName(file.syntax()));
    for (int i = 0; i < file.dependency_count(); ++i) {
      Line(1, "import " + file.dependency(i)->name());
    }
    Options(1, file.options());
    for (int i = 0; i < file.enum_type_count(); ++i) EnumType(1, *file.enum_type(i));
    for (int i = 0; i < file.message_type_count(); ++i) MessageType(1, *file.message_type(i));
    for (int i = 0; i < file.service_count(); ++i) Service(1, *file.service(i));
    return text_;
  }

 private:
  // Indents two spaces per level of depth.
  void Line(int depth, const std::string& line) {
    text_ += std::string(2 * depth, ' ') + line + "\n";
  }

  // TextFormat's printer also indents two spaces per level, so starting it at depth + 1 puts an
  // element's options one level under the element's own line. Options with no field set print
  // nothing. UTF-8 escaping keeps non-ASCII option text readable in the golden file instead of
  // turning it into escapes.
  void Options(int depth, const google::protobuf::Message& options) {
    std::string printed;
    google::protobuf::TextFormat::Printer printer;
    printer.SetInitialIndentLevel(depth + 1);
    printer.SetUseUtf8StringEscaping(true);
    printer.PrintToString(options, &printed);
    text_ += printed;
  }

  void EnumType(int depth, const EnumDescriptor& type) {
    Line(depth, "enum " + type.full_name());
    Options(depth, type.options());
    for (int i = 0; i < type.reserved_range_count(); ++i) {
      const auto& range = *type.reserved_range(i);
      // An enum's reserved range already includes its end number, unlike a message's, so it is
      // printed unchanged.
      Line(depth + 1, Range("reserved", range.start, range.end));
    }
    for (int i = 0; i < type.reserved_name_count(); ++i) {
      Line(depth + 1, "reserved name " + type.reserved_name(i));
    }
    for (int i = 0; i < type.value_count(); ++i) {
      Line(depth + 1,
           "value " + std::to_string(type.value(i)->number()) + " " + type.value(i)->name());
      Options(depth + 1, type.value(i)->options());
    }
  }

  void MessageType(int depth, const Descriptor& type) {
    Line(depth, "message " + type.full_name());
    Options(depth, type.options());
    for (int i = 0; i < type.reserved_range_count(); ++i) {
      const auto& range = *type.reserved_range(i);
      // A message's reserved ranges end after their last number.
      Line(depth + 1, Range("reserved", range.start, range.end - 1));
    }
    for (int i = 0; i < type.reserved_name_count(); ++i) {
      Line(depth + 1, "reserved name " + type.reserved_name(i));
    }
    // Nested enums and messages come before the fields, each one level deeper than the message
    // line.
    for (int i = 0; i < type.enum_type_count(); ++i) EnumType(depth + 1, *type.enum_type(i));
    for (int i = 0; i < type.nested_type_count(); ++i) MessageType(depth + 1, *type.nested_type(i));
    for (int i = 0; i < type.field_count(); ++i) Field(depth + 1, *type.field(i));
  }

  void Field(int depth, const FieldDescriptor& field) {
    // type_name() names the kind, such as string or int32. For message and enum fields it is
    // replaced by the referenced type's full name, so retyping such a field changes the dump.
    std::string type = field.type_name();
    if (field.type() == FieldDescriptor::TYPE_MESSAGE) type = field.message_type()->full_name();
    if (field.type() == FieldDescriptor::TYPE_ENUM) type = field.enum_type()->full_name();
    // A singular proto3 field also prints as optional, and the presence mark added below tells
    // whether it tracks presence.
    std::string label = field.is_repeated()   ? "repeated"
                        : field.is_required() ? "required"
                                              : "optional";
    std::string line = "field " + std::to_string(field.number()) + " " + field.name() + " " +
                       label + " " + type + " json=" + field.json_name();
    if (field.has_presence()) line += " presence";
    if (field.containing_oneof() != nullptr) line += " oneof=" + field.containing_oneof()->name();
    Line(depth, line);
    Options(depth, field.options());
  }

  void Service(int depth, const ServiceDescriptor& service) {
    Line(depth, "service " + service.full_name());
    Options(depth, service.options());
    for (int i = 0; i < service.method_count(); ++i) {
      const MethodDescriptor& method = *service.method(i);
      // The method is written as its gRPC path, /full.service.Name/Method, and stream marks each
      // streaming side.
      Line(depth + 1, "rpc /" + service.full_name() + "/" + method.name() + " (" +
                          (method.client_streaming() ? "stream " : "") +
                          method.input_type()->full_name() + ") returns (" +
                          (method.server_streaming() ? "stream " : "") +
                          method.output_type()->full_name() + ")");
      Options(depth + 1, method.options());
    }
  }

  // A closed range from first to last. A single number prints as "reserved 7" and a longer range
  // as "reserved 7 to 9".
  static std::string Range(const std::string& word, int first, int last) {
    return word + " " + std::to_string(first) +
           (last == first ? "" : " to " + std::to_string(last));
  }

  std::string text_;
};

// Any change to the deployment schema's names, numbers, types, JSON names or options shows up as a
// difference from the golden file. An empty result from CompareGolden counts as a match.
TEST(WireTest, DeploymentSchemaMatchesItsGoldenDump) {
  // Every message of a file leads to the same FileDescriptor, so one message type stands for the
  // whole file.
  const FileDescriptor& file = *dep::Deployment::descriptor()->file();
  EXPECT_EQ(testing::CompareGolden("schema/deployment.txt", Dump().File(file)), "");
}

TEST(WireTest, DaemonSchemaMatchesItsGoldenDump) {
  const FileDescriptor& file = *daemon::HealthCheckRequest::descriptor()->file();
  EXPECT_EQ(testing::CompareGolden("schema/daemon.txt", Dump().File(file)), "");
}

TEST(WireTest, CreateRequestCarriesTheDeploymentUnderFieldTwo) {
  dep::CreateDeploymentRequest request;
  request.mutable_deployment()->set_name("abc");
  // A tag byte is the field number times 8 plus wire type 2 for length-delimited data. 0x12 is
  // field 2, which holds the 5-byte Deployment, and inside it 0x1a is field 3, which holds the
  // 3-byte name. The literal is split because a hex escape would swallow the hex digits a, b and
  // c. The 7 is the 2 + 2 + 3 bytes.
  EXPECT_EQ(request.SerializeAsString(), std::string("\x12\x05\x1a\x03"
                                                     "abc",
                                                     7));
}

// Proto3 scalars without presence are left out of the encoding at their zero value. This test
// therefore passes only while each of these fields lacks presence and UNSPECIFIED and
// ALL_DEPLOYMENTS stay number 0.
TEST(WireTest, DefaultListRequestEncodesToNothing) {
  dep::ListDeploymentsRequest request;
  request.set_page_size(0);
  request.set_project_name("");
  request.set_view(dep::UNSPECIFIED);
  request.set_deployment_stopped_status_filter(dep::ListDeploymentsRequest::ALL_DEPLOYMENTS);
  EXPECT_EQ(request.SerializeAsString(), "");
}

// Known numbers map to their value names, and unknown ones, negative numbers included, map to
// their decimal digits. The two stopped-status enums use the same value names under swapped
// numbers, so each one is pinned separately.
TEST(WireTest, EnumerationNumbersAndNames) {
  struct Case {
    const EnumDescriptor* type;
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
    // The table has no labels, so a failure reports the enum's full name and the number.
    EXPECT_EQ(EnumValueName(*c.type, c.number), c.name) << c.type->full_name() << " " << c.number;
  }
}

}  // namespace
}  // namespace nimbo::schema
