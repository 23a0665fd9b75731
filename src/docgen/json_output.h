#pragma once

#include <google/protobuf/timestamp.pb.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "docgen/example_value.h"
#include "docgen/kind.h"

namespace nimbo::docgen {

// One node of the description of a command's JSON output: a member of the printed result,
// named as the example shows it. Leaves carry the kind and text that the documentation prints;
// inner nodes carry the members of their member. The root of every description is named
// "top_level". Every member has an initializer so that designated initializers may leave any out.
struct FieldInfo {
  std::string Name{};
  docgen::Kind Kind = docgen::Kind::kInvalid;
  std::string Description{};
  // The JSON form shows the member as a string although its value is not one (an enum, a
  // timestamp, a duration); the value is then not looked at further.
  bool ForceStringType = false;
  // Absent for a leaf; present and non-empty for an inner node.
  std::optional<std::vector<FieldInfo>> ChildFields{};
  // A repeated member: the example holds exactly one element, described by this same node.
  bool IsArray = false;
  // Left out of the checks and of the documentation; every other field is then zero.
  bool IgnoreField = false;

  bool isLeafNode() const;
  // The node's own consistency.
  Error validate() const;
};

// Builders of description nodes: a leaf; a leaf that the JSON form shows as a string (an enum,
// a timestamp, a duration); an inner node; the "top_level" root over the result's members.
FieldInfo Leaf(std::string name, Kind kind, std::string description);
FieldInfo StringLeaf(std::string name, std::string description);
FieldInfo Inner(std::string name, std::vector<FieldInfo> children, bool is_array = false);
std::shared_ptr<const FieldInfo> TopLevel(std::vector<FieldInfo> children);

// The JSON output of one command: an example result and the description of its members.
struct JsonOutput {
  ExampleValue StructuredExample;
  std::shared_ptr<const FieldInfo> Fields;
};

// A documented leaf with its dotted name, such as workerFlags[i].key.
struct leafNodeField {
  std::string FullName;
  const docgen::FieldInfo* FieldInfo = nullptr;
};

// Checks a description: its tree, the rendering of its example, and the example against the
// tree. `output` may be null.
Error ValidateJsonOutput(const JsonOutput* output);

// Checks an example value against the node that describes it.
Error validateField(const ExampleValue& value, const FieldInfo& field);

// Whether the value is the zero value of its kind (every documented member of an example must
// hold another value).
Result<bool> isZeroValue(const ExampleValue& value);

// The example as the command prints it in JSON mode: a message in its JSON mapping indented by
// two blanks, a custom result value by its own JSON form.
Result<std::string> RenderCodeSnippet(const ExampleValue& example);

// Appends the leaves below `field` to `leaves`, named with `prefix`, in the order of the tree.
std::vector<leafNodeField> GetLeafNodeChildFields(std::string prefix, const FieldInfo& field,
                                                  std::vector<leafNodeField> leaves);

// The instants that the examples show: 2019-01-01 00:00:00 and 01:00:00 UTC.
google::protobuf::Timestamp GetPlaceholderStartTime();
google::protobuf::Timestamp GetPlaceholderStopTime();

}  // namespace nimbo::docgen
