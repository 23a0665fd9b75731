/*
 * Tests the description checks, zero-value test, rendering and leaf flattening in this document
 * against the deployment and version command outputs. Parameterized suites cover each rule of
 * FieldInfo::validate, and full deployment descriptions broken in one place, matching the exact
 * nested error text. Further suites cover the zero test for each kind, the rendering of a proto
 * message and of a custom record, and the dotted leaf names of the create and list outputs.
 */
#include "docgen/json_output.h"

#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/time_util.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cmds/alpha/deployment/json_output.h"
#include "cmds/version/json_output.h"
#include "cmds/version/version.h"

namespace nimbo::docgen {
namespace {

namespace alpha = cmds::alpha;
namespace version = cmds::version;

namespace v1alpha1 = corvane::gridara::deployment::v1alpha1;

// A two-argument overload that fills in the description "d", so the node passes validate when the
// kind is valid.
FieldInfo Leaf(std::string name, Kind kind) {
  return FieldInfo{.Name = std::move(name), .Kind = kind, .Description = "d"};
}

// Lets a designated initializer name a vector for ChildFields; Children({}) gives a present but
// empty list.
std::vector<FieldInfo> Children(std::vector<FieldInfo> nodes) { return nodes; }

// ---- validate of one node ----

struct NodeCase {
  std::string label;
  FieldInfo node;
  std::string want;  // empty: valid
};

class FieldInfoValidateTest : public ::testing::TestWithParam<NodeCase> {};

// The nodes in each case break at most one rule or only later ones, so the expected text shows
// which rule is checked first.
TEST_P(FieldInfoValidateTest, GivesFirstBrokenRule) {
  Error err = GetParam().node.validate();
  EXPECT_EQ(err.text(), GetParam().want);
}

// IgnoredWithEmptyChildren shows that an empty list still counts as set.
// ForcedStringWithoutDescription shows forced strings falling through to the leaf rules.
INSTANTIATE_TEST_SUITE_P(
    Rules, FieldInfoValidateTest,
    ::testing::Values(
        NodeCase{"EmptyName", {.Kind = Kind::kString, .Description = "d"}, "Name is empty"},
        NodeCase{"IgnoredBare", {.Name = "x", .IgnoreField = true}, ""},
        NodeCase{"IgnoredWithKind",
                 {.Name = "x", .Kind = Kind::kString, .Description = "d", .IgnoreField = true},
                 "IgnoreField is set but Kind is not zero value"},
        NodeCase{"IgnoredWithDescription",
                 {.Name = "x", .Description = "d", .IgnoreField = true},
                 "IgnoreField is set but Description is not zero value"},
        NodeCase{"IgnoredForcedString",
                 {.Name = "x", .ForceStringType = true, .IgnoreField = true},
                 "IgnoreField is set but ForceStringType is not zero value"},
        NodeCase{"IgnoredWithEmptyChildren",
                 {.Name = "x", .ChildFields = Children({}), .IgnoreField = true},
                 "IgnoreField is set but ChildFields is not zero value"},
        NodeCase{"IgnoredArray",
                 {.Name = "x", .IsArray = true, .IgnoreField = true},
                 "IgnoreField is set but IsArray is not zero value"},
        NodeCase{"ForcedStringOfOtherKind",
                 {.Name = "x", .Kind = Kind::kInt32, .Description = "d", .ForceStringType = true},
                 "ForceStringType is set but Kind is not \"string\""},
        NodeCase{"ForcedStringWithChildren",
                 {.Name = "x",
                  .Kind = Kind::kString,
                  .ForceStringType = true,
                  .ChildFields = Children({Leaf("y", Kind::kString)})},
                 "ForceStringType is set but ChildFields is not zero value"},
        NodeCase{"ForcedStringWithoutDescription",
                 {.Name = "x", .Kind = Kind::kString, .ForceStringType = true},
                 "field has no children but Description is empty"},
        NodeCase{"EmptyChildren",
                 {.Name = "x", .ChildFields = Children({})},
                 "ChildFields map is empty"},
        NodeCase{"InnerWithKind",
                 {.Name = "x",
                  .Kind = Kind::kString,
                  .ChildFields = Children({Leaf("y", Kind::kString)})},
                 "field has children but Kind is not zero value"},
        NodeCase{
            "InnerWithDescription",
            {.Name = "x", .Description = "d", .ChildFields = Children({Leaf("y", Kind::kString)})},
            "field has children but Description is not zero value"},
        NodeCase{
            "InnerValid", {.Name = "x", .ChildFields = Children({Leaf("y", Kind::kString)})}, ""},
        NodeCase{"LeafWithoutKind",
                 {.Name = "x", .Description = "d"},
                 "field has no children but Kind is invalid"},
        NodeCase{"LeafWithoutDescription",
                 {.Name = "x", .Kind = Kind::kString},
                 "field has no children but Description is empty"},
        NodeCase{"LeafValid", Leaf("x", Kind::kUint32), ""}),
    [](const auto& p) { return p.param.label; });

// ---- whole descriptions built from the create description, each broken in one place ----

struct BrokenCase {
  std::string label;
  std::function<void(v1alpha1::Deployment&)> break_example;
  std::function<void(std::vector<FieldInfo>&)> break_fields;
  std::string want;
};

// On a miss it records a test failure and returns the first node, so the caller still gets a
// reference to change.
FieldInfo& Named(std::vector<FieldInfo>& fields, const std::string& name) {
  for (FieldInfo& f : fields) {
    if (f.Name == name) return f;
  }
  ADD_FAILURE() << "no node " << name;
  return fields.front();
}

// Each case builds a fresh example and description, applies its changes, and wraps the nodes under
// a hand-built "top_level" root that copies the vector.
Error ValidateBroken(const BrokenCase& c) {
  auto example =
      std::make_shared<v1alpha1::Deployment>(alpha::deployment::DeploymentStructuredExample());
  std::vector<FieldInfo> fields = alpha::deployment::DeploymentFieldInfo();
  if (c.break_example) c.break_example(*example);
  if (c.break_fields) c.break_fields(fields);
  JsonOutput output{
      ExampleValue::OfMessage(example),
      std::make_shared<FieldInfo>(FieldInfo{.Name = "top_level", .ChildFields = fields})};
  return ValidateJsonOutput(&output);
}

class BrokenDescriptionTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDescriptionTest, FailsWithNestedMessage) {
  EXPECT_EQ(ValidateBroken(GetParam()).text(), GetParam().want);
}

// Every failure below a root member starts with this prefix followed by the member's name.
const std::string kTop = "validation recursively failed for field \"top_level\", childField ";

// The count and position cases rely on the example message: it has 19 schema members, the
// description has 18 after the last is dropped, and regionCode sits at position 3 counting from
// zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDescriptionTest,
    ::testing::Values(
        BrokenCase{"RepeatedWithTwoElements", [](v1alpha1::Deployment& d) { d.add_tag("second"); },
                   nullptr,
                   kTop + "\"tag\": field \"tag\" is an array-like type but does not have exactly "
                          "one element in the StructuredExample"},
        BrokenCase{"RepeatedWithoutElements", [](v1alpha1::Deployment& d) { d.clear_tag(); },
                   nullptr,
                   kTop + "\"tag\": field \"tag\" is of zero value in the StructuredExample, a "
                          "valid value is required"},
        BrokenCase{"RepeatedWithoutArrayMark", nullptr,
                   [](std::vector<FieldInfo>& f) { Named(f, "tag").IsArray = false; },
                   kTop + "\"tag\": field \"tag\": fieldInfo IsArray flag not set for array type"},
        BrokenCase{"EnumLeftUnknown",
                   [](v1alpha1::Deployment& d) { d.set_status(v1alpha1::Deployment::UNKNOWN); },
                   nullptr,
                   kTop + "\"status\": field \"status\" is of zero value in the StructuredExample, "
                          "a valid value is required"},
        BrokenCase{"ForcedStringOverNullTimestamp",
                   [](v1alpha1::Deployment& d) { d.clear_start_time(); }, nullptr,
                   kTop + "\"startTime\": field \"startTime\" is of zero value in the "
                          "StructuredExample, a valid value is required"},
        // A timestamp before the epoch is still a value: it is not looked into.
        BrokenCase{"ForcedStringOverZeroTimestampIsAccepted",
                   [](v1alpha1::Deployment& d) { d.mutable_stop_time()->Clear(); }, nullptr, ""},
        BrokenCase{"NullDurationInsideRepeatedMessage",
                   [](v1alpha1::Deployment& d) {
                     // Clearing the first limit's duration leaves a null message pointer. The
                     // error nests through the repeated member, its element pointer and the
                     // element's struct before reaching "duration".
                     d.mutable_worker_connection_rate_limits(0)->clear_duration();
                   },
                   nullptr,
                   kTop + "\"workerConnectionRateLimits\": validation recursively failed for field "
                          "\"workerConnectionRateLimits\": validation recursively failed for field "
                          "\"workerConnectionRateLimits\": validation recursively failed for field "
                          "\"workerConnectionRateLimits\", childField \"duration\": field "
                          "\"duration\" is of zero value in the StructuredExample, a valid value "
                          "is required"},
        BrokenCase{"IgnoredFieldWithDescription", nullptr,
                   [](std::vector<FieldInfo>& f) { Named(f, "playerInfo").Description = "x"; },
                   kTop + "\"playerInfo\": validation failed for field \"playerInfo\": IgnoreField "
                          "is set but Description is not zero value"},
        BrokenCase{"MissingMemberDescription", nullptr,
                   [](std::vector<FieldInfo>& f) { f.pop_back(); },
                   "mismatch on number of child fields for struct field \"top_level\" of type "
                   "corvane.gridara.deployment.v1alpha1.Deployment. Type has 19 child fields but "
                   "found FieldInfo for 18"},
        BrokenCase{"MemberNameMismatch", nullptr,
                   [](std::vector<FieldInfo>& f) { Named(f, "regionCode").Name = "region"; },
                   "name mismatch for field at position 3, StructuredExample is: \"regionCode\" "
                   "but the FieldInfo at the same position is: \"region\""},
        // The earlier position fails first although a later one is broken too.
        BrokenCase{"EarlierPositionFailsFirst", [](v1alpha1::Deployment& d) { d.clear_id(); },
                   [](std::vector<FieldInfo>& f) { Named(f, "name").Name = "nom"; },
                   kTop + "\"id\": field \"id\" is of zero value in the StructuredExample, a "
                          "valid value is required"},
        BrokenCase{"KindMismatch", nullptr,
                   [](std::vector<FieldInfo>& f) {
                     (*Named(f, "workerConnectionCapacities").ChildFields)[1].Kind = Kind::kUint32;
                   },
                   kTop + "\"workerConnectionCapacities\": validation recursively failed for field "
                          "\"workerConnectionCapacities\": validation recursively failed for field "
                          "\"workerConnectionCapacities\": validation recursively failed for field "
                          "\"workerConnectionCapacities\", childField \"maxCapacity\": type "
                          "mismatch for field \"maxCapacity\", in the StructuredExample it's of "
                          "type: \"int32\", but in the FieldInfo is of Kind \"uint32\""},
        BrokenCase{"MessageDescribedAsLeaf", nullptr,
                   [](std::vector<FieldInfo>& f) {
                     // The value is still a message pointer, so it unwraps to a struct and fails
                     // on the member count, 1 against 0, rather than on its kind.
                     Named(f, "launchConfig") = Leaf("launchConfig", Kind::kString);
                   },
                   kTop +
                       "\"launchConfig\": validation recursively failed for field "
                       "\"launchConfig\": mismatch on number of child fields for struct field "
                       "\"launchConfig\" of type corvane.gridara.deployment.v1alpha1.LaunchConfig. "
                       "Type has 1 child fields but found FieldInfo for 0"}),
    [](const auto& p) { return p.param.label; });

// Each check is reached only after the earlier ones pass: absent output, absent tree, leaf root,
// example that cannot render, and then a valid pairing.
TEST(ValidateJsonOutputTest, RefusesAbsentPartsAndLeafRoot) {
  EXPECT_EQ(ValidateJsonOutput(nullptr).text(), "JsonOutput is absent");

  // A StringValue message has the single member "value", which matches the tree built below.
  auto example = std::make_shared<google::protobuf::StringValue>();
  example->set_value("v");
  JsonOutput no_fields{ExampleValue::OfMessage(example), nullptr};
  EXPECT_EQ(ValidateJsonOutput(&no_fields).text(), "JsonOutput has no Fields");

  JsonOutput leaf_root{ExampleValue::OfMessage(example),
                       std::make_shared<FieldInfo>(Leaf("top_level", Kind::kString))};
  EXPECT_EQ(ValidateJsonOutput(&leaf_root).text(),
            "top level FieldInfo is leaf node (JsonOutput does not contain child fields)");

  auto tree = std::make_shared<FieldInfo>(
      FieldInfo{.Name = "top_level", .ChildFields = Children({Leaf("value", Kind::kString)})});
  // A default ExampleValue has the invalid kind, so rendering reports the example as absent.
  JsonOutput no_example{ExampleValue(), tree};
  EXPECT_EQ(ValidateJsonOutput(&no_example).text(),
            "failed to render code snippet: StructuredExample is absent");
  // A plain string is neither a proto message nor a custom record, so it fails at rendering even
  // though its tree is valid.
  JsonOutput plain_string{ExampleValue::OfString("v"), tree};
  EXPECT_EQ(ValidateJsonOutput(&plain_string).text(),
            "failed to render code snippet: unable to interpret the structuredExample as either "
            "Proto or Custom");
  JsonOutput valid{ExampleValue::OfMessage(example), tree};
  EXPECT_EQ(ValidateJsonOutput(&valid).text(), "");
}

// The member list given to OfCustom is what the tree is matched against, and the type name in the
// count message is the string passed there.
TEST(ValidateJsonOutputTest, ChecksCustomRecordByItsMembers) {
  auto record = std::make_shared<version::versionGuaranteedOutput>("");
  auto tree = std::make_shared<FieldInfo>(
      FieldInfo{.Name = "top_level", .ChildFields = Children({Leaf("version", Kind::kString)})});
  JsonOutput empty{ExampleValue::OfCustom(record, "versionGuaranteedOutput",
                                          {{"version", ExampleValue::OfString("")}}),
                   tree};
  EXPECT_EQ(ValidateJsonOutput(&empty).text(),
            "validation recursively failed for field \"top_level\", childField \"version\": field "
            "\"version\" is of zero value in the StructuredExample, a valid value is required");

  JsonOutput extra_member{ExampleValue::OfCustom(record, "versionGuaranteedOutput",
                                                 {{"version", ExampleValue::OfString("1")},
                                                  {"build", ExampleValue::OfString("2")}}),
                          tree};
  EXPECT_EQ(ValidateJsonOutput(&extra_member).text(),
            "mismatch on number of child fields for struct field \"top_level\" of type "
            "versionGuaranteedOutput. Type has 2 child fields but found FieldInfo for 1");
}

// The "fields" member of Struct is a map, so the case returns before any kind comparison and the
// leaf's Kind does not matter. This message leaves the field name unquoted.
TEST(ValidateFieldTest, MapsAreNotSupported) {
  FieldInfo tree{.Name = "top_level", .ChildFields = Children({Leaf("fields", Kind::kString)})};
  google::protobuf::Struct one;
  (*one.mutable_fields())["a"].set_bool_value(true);
  EXPECT_EQ(
      validateField(ExampleValue::OfMessage(std::make_shared<google::protobuf::Struct>(one)), tree)
          .text(),
      "validation recursively failed for field \"top_level\", childField \"fields\": "
      "support for maps is not implemented");
  google::protobuf::Struct two = one;
  (*two.mutable_fields())["b"].set_bool_value(true);
  EXPECT_EQ(
      validateField(ExampleValue::OfMessage(std::make_shared<google::protobuf::Struct>(two)), tree)
          .text(),
      "validation recursively failed for field \"top_level\", childField \"fields\": field "
      "fields is collection type but does not have exactly one element in the "
      "StructuredExample");
}

// ---- zero values by kind ----

template <typename Wrapper, typename T>
ExampleValue Wrapped(T value) {
  // Returns the wrapper's only member, giving a scalar of the wrapper's type rather than the
  // message itself.
  auto message = std::make_shared<Wrapper>();
  message->set_value(value);
  return ExampleValue::OfMessage(message).Members().at(0).value;
}

struct ZeroCase {
  std::string label;
  ExampleValue value;
  Kind kind;
  bool zero;
};

class IsZeroValueTest : public ::testing::TestWithParam<ZeroCase> {};

// The kind is checked as well, showing how proto types are classified: bytes and repeated members
// as slice, enums as int32, messages as pointers.
TEST_P(IsZeroValueTest, ByKind) {
  EXPECT_EQ(GetParam().value.Kind(), GetParam().kind);
  const Result<bool> zero = isZeroValue(GetParam().value);
  ASSERT_TRUE(zero.ok()) << zero.error().text();
  EXPECT_EQ(*zero, GetParam().zero);
}

// Returns an invalid value when no member has the name, which the kind expectation would then
// catch.
ExampleValue DeploymentMember(const std::string& name, const v1alpha1::Deployment& d) {
  for (const ExampleMember& m :
       ExampleValue::OfMessage(std::make_shared<v1alpha1::Deployment>(d)).Members()) {
    if (m.name == name) return m.value;
  }
  return ExampleValue();
}

// A default Deployment leaves playerInfo as a null pointer and workerFlags as an empty slice.
INSTANTIATE_TEST_SUITE_P(
    Kinds, IsZeroValueTest,
    ::testing::Values(
        ZeroCase{"NoValue", ExampleValue(), Kind::kInvalid, true},
        ZeroCase{"FalseBool", Wrapped<google::protobuf::BoolValue>(false), Kind::kBool, true},
        ZeroCase{"TrueBool", Wrapped<google::protobuf::BoolValue>(true), Kind::kBool, false},
        ZeroCase{"ZeroInt64", Wrapped<google::protobuf::Int64Value>(int64_t{0}), Kind::kInt64,
                 true},
        ZeroCase{"NegativeInt64", Wrapped<google::protobuf::Int64Value>(int64_t{-1}), Kind::kInt64,
                 false},
        ZeroCase{"Uint64", Wrapped<google::protobuf::UInt64Value>(uint64_t{7}), Kind::kUint64,
                 false},
        ZeroCase{"ZeroUint32", Wrapped<google::protobuf::UInt32Value>(0u), Kind::kUint32, true},
        ZeroCase{"Float", Wrapped<google::protobuf::FloatValue>(0.5f), Kind::kFloat32, false},
        ZeroCase{"ZeroDouble", Wrapped<google::protobuf::DoubleValue>(0.0), Kind::kFloat64, true},
        ZeroCase{"EmptyBytes", Wrapped<google::protobuf::BytesValue>(""), Kind::kSlice, true},
        ZeroCase{"Bytes", Wrapped<google::protobuf::BytesValue>("ab"), Kind::kSlice, false},
        ZeroCase{"EmptyString", Wrapped<google::protobuf::StringValue>(""), Kind::kString, true},
        ZeroCase{"Enum",
                 DeploymentMember("status", alpha::deployment::DeploymentStructuredExample()),
                 Kind::kInt32, false},
        ZeroCase{"NullMessage", DeploymentMember("playerInfo", {}), Kind::kPtr, true},
        ZeroCase{"Message",
                 DeploymentMember("launchConfig", alpha::deployment::DeploymentStructuredExample()),
                 Kind::kPtr, false},
        ZeroCase{"EmptyRepeated", DeploymentMember("workerFlags", {}), Kind::kSlice, true},
        ZeroCase{"CustomString", ExampleValue::OfString("x"), Kind::kString, false}),
    [](const auto& p) { return p.param.label; });

// validateField never asks for the zero value of a struct, so this error is not reached through
// it.
TEST(IsZeroValueTest, StructIsNotAZeroValueCandidate) {
  EXPECT_EQ(
      isZeroValue(ExampleValue::OfMessage(std::make_shared<v1alpha1::Deployment>())).error().text(),
      "unsupported Kind: \"struct\"");
}

// An unknown field number is added to show that members list only schema fields, in declaration
// order and under their JSON names.
TEST(ExampleValueTest, MessageMembersAreSchemaFieldsOnly) {
  v1alpha1::Deployment d;
  d.GetReflection()->MutableUnknownFields(&d)->AddVarint(99, 1);
  std::vector<std::string> names;
  for (const ExampleMember& m :
       ExampleValue::OfMessage(std::make_shared<v1alpha1::Deployment>(d)).Members()) {
    names.push_back(m.name);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "id", "projectName", "name", "regionCode", "clusterCode", "assemblyId",
                "startingSnapshotId", "tag", "status", "launchConfig", "workerFlags", "playerInfo",
                "startTime", "stopTime", "workerConnectionCapacities", "workerConnectionRateLimits",
                "description", "runtimeVersion", "expiryTime"}));
}

// ---- rendering ----

TEST(RenderCodeSnippetTest, DeploymentInJsonMappingIndentedByTwo) {
  // Enums appear by name, timestamps and durations as strings, and integers as numbers, indented
  // by two spaces.
  const Result<std::string> text = RenderCodeSnippet(ExampleValue::OfMessage(
      std::make_shared<v1alpha1::Deployment>(alpha::deployment::DeploymentStructuredExample())));
  ASSERT_TRUE(text.ok()) << text.error().text();
  EXPECT_EQ(*text, R"({
  "id": "deploymentId",
  "projectName": "projectName",
  "name": "deploymentName",
  "regionCode": "EU",
  "clusterCode": "eu1-prod",
  "assemblyId": "assembly",
  "startingSnapshotId": "snapshotId",
  "tag": [
    "tag"
  ],
  "status": "RUNNING",
  "launchConfig": {
    "configJson": "\n{\n  \"template\": \"...\",\n  \"dimensionsInWorldUnits\": {\n    \"x\": 100,\n    \"z\": 100\n  }\n}"
  },
  "workerFlags": [
    {
      "workerType": "workerType",
      "key": "workerFlagKey",
      "value": "workerFlagValue"
    }
  ],
  "startTime": "2019-01-01T00:00:00Z",
  "stopTime": "2019-01-01T01:00:00Z",
  "workerConnectionCapacities": [
    {
      "workerType": "workerType",
      "maxCapacity": 100,
      "remainingCapacity": 50
    }
  ],
  "workerConnectionRateLimits": [
    {
      "workerType": "workerType",
      "duration": "1s",
      "requestsInDuration": 10
    }
  ],
  "description": "deploymentDescription",
  "runtimeVersion": "runtimeVersion",
  "expiryTime": "2019-01-01T01:00:00Z"
})");
}

// A custom record prints its own compact JSON with no indentation.
TEST(RenderCodeSnippetTest, CustomRecordByItsOwnJson) {
  const Result<std::string> text =
      RenderCodeSnippet(version::VersionJsonOutput()->StructuredExample);
  ASSERT_TRUE(text.ok()) << text.error().text();
  EXPECT_EQ(*text, "{\"version\":\"20190905.152225.e2810facc8\"}");
}

// ---- leaves ----

std::vector<std::string> LeafNames(const JsonOutput& output) {
  // Starts with an empty prefix and list, so the root's name never appears.
  std::vector<std::string> names;
  for (const leafNodeField& leaf_field : GetLeafNodeChildFields("", *output.Fields, {})) {
    names.push_back(leaf_field.FullName);
  }
  return names;
}

// playerInfo is absent because its node is ignored; repeated members carry "[i]" and message
// members a dotted path.
const std::vector<std::string> kDeploymentLeaves = {
    "id",
    "projectName",
    "name",
    "regionCode",
    "clusterCode",
    "assemblyId",
    "startingSnapshotId",
    "tag[i]",
    "status",
    "launchConfig.configJson",
    "workerFlags[i].workerType",
    "workerFlags[i].key",
    "workerFlags[i].value",
    "startTime",
    "stopTime",
    "workerConnectionCapacities[i].workerType",
    "workerConnectionCapacities[i].maxCapacity",
    "workerConnectionCapacities[i].remainingCapacity",
    "workerConnectionRateLimits[i].workerType",
    "workerConnectionRateLimits[i].duration",
    "workerConnectionRateLimits[i].requestsInDuration",
    "description",
    "runtimeVersion",
    "expiryTime"};

TEST(GetLeafNodeChildFieldsTest, CreateLeavesInTreeOrderWithoutIgnoredMember) {
  EXPECT_EQ(LeafNames(*alpha::deployment::CreateDeploymentJsonOutput()), kDeploymentLeaves);
}

// The list output nests every deployment leaf under the repeated "deployments" node, followed by
// the page token.
TEST(GetLeafNodeChildFieldsTest, ListLeavesUnderDeploymentsThenToken) {
  std::vector<std::string> want;
  for (const std::string& name : kDeploymentLeaves) want.push_back("deployments[i]." + name);
  want.push_back("nextPageToken");
  EXPECT_EQ(LeafNames(*alpha::deployment::ListDeploymentJsonOutput()), want);
}

// Entries passed in stay first, and each stored pointer addresses a node inside the tree itself.
TEST(GetLeafNodeChildFieldsTest, ExtendsGivenListAndKeepsNodes) {
  FieldInfo tree{.Name = "top_level", .ChildFields = Children({Leaf("a", Kind::kString)})};
  std::vector<leafNodeField> leaves =
      GetLeafNodeChildFields("", tree, {leafNodeField{"earlier", nullptr}});
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(leaves[0].FullName, "earlier");
  EXPECT_EQ(leaves[1].FullName, "a");
  EXPECT_EQ(leaves[1].FieldInfo, &(*tree.ChildFields)[0]);
}

// Both times are compared as TimeUtil strings, and stop must carry no nanoseconds.
TEST(PlaceholderTimeTest, StartAndStopOfFirstHourOf2019) {
  EXPECT_EQ(google::protobuf::util::TimeUtil::ToString(GetPlaceholderStartTime()),
            "2019-01-01T00:00:00Z");
  EXPECT_EQ(google::protobuf::util::TimeUtil::ToString(GetPlaceholderStopTime()),
            "2019-01-01T01:00:00Z");
  EXPECT_EQ(GetPlaceholderStopTime().nanos(), 0);
}

}  // namespace
}  // namespace nimbo::docgen
