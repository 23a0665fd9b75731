// Schema authors' mistakes in flag defaults: a default that does not read as its field's kind
// would silently become a zero value (see method_command_test), so every annotated field of the
// real schemas' request messages is checked here, with the parsers the flags use.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli.pb.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "external_protos/corvane/int/gridd/daemon/daemon.pb.h"
#include "schema/testdata/annotated.pb.h"
#include "support/files.h"
#include "text/duration.h"
#include "text/int_parse.h"

namespace nimbo::schema {
namespace {

// The generated annotation types (cli.proto), not the parser's nimbo::cli::Flag and Command.
namespace annotations = ::cli;

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Why the annotated default of the field is wrong, or "" when it is right (or there is none).
std::string DefaultProblem(const FieldDescriptor& field) {
  const std::string& value = field.options().GetExtension(annotations::flag).default_value();
  if (value.empty()) return "";
  if (field.is_repeated()) return "a repeated field's default is never used";
  switch (field.type()) {
    case FieldDescriptor::TYPE_STRING:
      return "";
    case FieldDescriptor::TYPE_INT32:
      return text::ParseInt32(value).error().text();
    case FieldDescriptor::TYPE_BOOL:
      return text::ParseBool(value).error().text();
    case FieldDescriptor::TYPE_ENUM: {
      // As the flag's check reads it: the value names without regard to case.
      std::string upper = value;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (field.enum_type()->FindValueByName(upper) != nullptr) return "";
      std::string names;
      for (int i = 0; i < field.enum_type()->value_count(); ++i) {
        names += (i == 0 ? "" : " ") + field.enum_type()->value(i)->name();
      }
      return "not a value of " + field.enum_type()->full_name() + " [" + names + "]";
    }
    case FieldDescriptor::TYPE_MESSAGE:
      if (field.message_type()->full_name() == "google.protobuf.Duration") {
        return text::ParseDuration(value).error().text();
      }
      return "a message field takes no default";
    default:
      return std::string("no flag of a field of type ") + field.type_name() + " takes a default";
  }
}

// The problems of the defaults of the message's annotated fields and of the messages whose
// fields become flags with them, one line each: "<field>: default "<value>": <problem>".
void CollectProblems(const Descriptor& message, std::set<const Descriptor*>* seen,
                     std::vector<std::string>* problems) {
  if (!seen->insert(&message).second) return;
  for (int i = 0; i < message.field_count(); ++i) {
    const FieldDescriptor& field = *message.field(i);
    if (!field.options().HasExtension(annotations::flag)) continue;
    const annotations::Flag& flag = field.options().GetExtension(annotations::flag);
    if (std::string problem = DefaultProblem(field); !problem.empty()) {
      problems->push_back(field.full_name() + ": default \"" + flag.default_value() +
                          "\": " + problem);
    }
    if (field.type() == FieldDescriptor::TYPE_MESSAGE && flag.include_nested()) {
      CollectProblems(*field.message_type(), seen, problems);
    }
  }
  for (int i = 0; i < message.nested_type_count(); ++i) {
    CollectProblems(*message.nested_type(i), seen, problems);
  }
}

std::vector<std::string> Problems(const Descriptor& message) {
  std::set<const Descriptor*> seen;
  std::vector<std::string> problems;
  CollectProblems(message, &seen, &problems);
  return problems;
}

// The real schemas: the files under proto/external_protos.
std::vector<const FileDescriptor*> RealSchemas() {
  return {corvane::gridara::deployment::v1alpha1::ListDeploymentsRequest::descriptor()->file(),
          corvane::gridd::daemon::HealthCheckRequest::descriptor()->file()};
}

TEST(FlagDefaultsTest, CheckReadsEveryKindAsItsFlagDoes) {
  EXPECT_THAT(
      Problems(*testdata::Defaults::descriptor()),
      ElementsAre(
          "nimbo.schema.testdata.Defaults.bad_int: default \"twenty\": strconv.ParseInt: "
          "parsing \"twenty\": invalid syntax",
          "nimbo.schema.testdata.Defaults.out_of_range: default \"2147483648\": "
          "strconv.ParseInt: parsing \"2147483648\": value out of range",
          "nimbo.schema.testdata.Defaults.bad_bool: default \"yes\": strconv.ParseBool: "
          "parsing \"yes\": invalid syntax",
          "nimbo.schema.testdata.Defaults.bad_duration: default \"90\": time: missing unit in "
          "duration \"90\"",
          "nimbo.schema.testdata.Defaults.bad_enum: default \"PURPLE\": not a value of "
          "nimbo.schema.testdata.Shade [SHADE_UNSPECIFIED LIGHT DARK]",
          "nimbo.schema.testdata.Defaults.list: default \"a,b\": a repeated field's default is "
          "never used",
          "nimbo.schema.testdata.Defaults.wide: default \"1\": no flag of a field of type int64 "
          "takes a default",
          "nimbo.schema.testdata.DefaultsInner.inner_bad: default \"1.5\": strconv.ParseInt: "
          "parsing \"1.5\": invalid syntax"));
  // The builder's own test request has good defaults only; its bad-default request does not.
  EXPECT_THAT(Problems(*testdata::EveryKindRequest::descriptor()), IsEmpty());
  EXPECT_EQ(Problems(*testdata::BadDefaultRequest::descriptor()).size(), 2u);
}

TEST(FlagDefaultsTest, RealSchemasAreTheFilesUnderExternalProtos) {
  std::vector<std::string> on_disk;
  const std::filesystem::path root = std::filesystem::path(testing::SourceDir()) / "proto";
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(root / "external_protos")) {
    if (entry.path().extension() == ".proto") {
      on_disk.push_back(entry.path().lexically_relative(root).generic_string());
    }
  }
  std::sort(on_disk.begin(), on_disk.end());
  std::vector<std::string> checked;
  for (const FileDescriptor* file : RealSchemas()) checked.push_back(file->name());
  std::sort(checked.begin(), checked.end());
  EXPECT_EQ(on_disk, checked) << "a schema file the defaults check does not walk";
}

TEST(FlagDefaultsTest, EveryDefaultOfTheRealSchemasReadsAsItsFieldsKind) {
  std::set<const Descriptor*> seen;
  std::vector<std::string> problems;
  int requests = 0;
  for (const FileDescriptor* file : RealSchemas()) {
    // Every request, and every other message of the file, annotated or not.
    for (int s = 0; s < file->service_count(); ++s) {
      for (int m = 0; m < file->service(s)->method_count(); ++m) {
        CollectProblems(*file->service(s)->method(m)->input_type(), &seen, &problems);
        ++requests;
      }
    }
    for (int i = 0; i < file->message_type_count(); ++i) {
      CollectProblems(*file->message_type(i), &seen, &problems);
    }
  }
  EXPECT_GT(requests, 0);
  EXPECT_THAT(problems, IsEmpty());
}

}  // namespace
}  // namespace nimbo::schema
