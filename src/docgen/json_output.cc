/*
 * Checks that a command's documented JSON output agrees with its example value, and flattens the
 * documentation tree into dotted leaf names. ValidateJsonOutput checks the root node and renders
 * the example, then hands both to validateField, which walks the value and the FieldInfo tree in
 * step. FieldInfo::validate checks each node's own flags. Struct values are matched to child nodes
 * by position and name, while arrays, pointers and interfaces recurse with the same node into
 * their one element. Scalars must be non-zero and of the described kind. GetLeafNodeChildFields
 * walks the same tree, and the builders at the end produce nodes with flag combinations that
 * validate accepts.
 */
#include "docgen/json_output.h"

#include <google/protobuf/message.h>

#include "base/result.h"
#include "log/proto_json.h"

namespace nimbo::docgen {
namespace {

// 2019-01-01T00:00:00Z in seconds since the Unix epoch.
constexpr int64_t kPlaceholderStartSeconds = 1546300800;

}  // namespace

// A node is a leaf when it is ignored, shown as a string, or has no children (absent or empty);
// ignored and forced-string nodes are leaves whatever ChildFields holds.
bool FieldInfo::isLeafNode() const {
  return IgnoreField || ForceStringType || !ChildFields.has_value() || ChildFields->empty();
}

// Returns the first rule broken, in this order: the name; for an ignored node, every other member
// must be zero and nothing more is checked; a forced string needs Kind string and no children; an
// inner node needs non-empty children and no Kind or Description; a leaf needs both Kind and
// Description. An empty Error means the node is valid.
Error FieldInfo::validate() const {
  if (Name.empty()) return Error::New("Name is empty");
  if (IgnoreField) {
    if (Kind != Kind::kInvalid) return Error::New("IgnoreField is set but Kind is not zero value");
    if (!Description.empty()) {
      return Error::New("IgnoreField is set but Description is not zero value");
    }
    if (ForceStringType) {
      return Error::New("IgnoreField is set but ForceStringType is not zero value");
    }
    // Only has_value is tested, so an empty but present vector is rejected too.
    if (ChildFields) return Error::New("IgnoreField is set but ChildFields is not zero value");
    if (IsArray) return Error::New("IgnoreField is set but IsArray is not zero value");
    return Error();
  }
  if (ForceStringType) {
    if (Kind != Kind::kString) {
      return Error::Format("ForceStringType is set but Kind is not \"{}\"",
                           KindName(Kind::kString));
    }
    // A forced string then falls through to the leaf rules below, so it still needs a Description.
    if (ChildFields) return Error::New("ForceStringType is set but ChildFields is not zero value");
  }
  if (ChildFields) {
    // A present but empty list is refused, although isLeafNode would treat such a node as a leaf.
    if (ChildFields->empty()) return Error::New("ChildFields map is empty");
    if (Kind != Kind::kInvalid) return Error::New("field has children but Kind is not zero value");
    if (!Description.empty()) {
      return Error::New("field has children but Description is not zero value");
    }
    return Error();
  }
  if (Kind == Kind::kInvalid) return Error::New("field has no children but Kind is invalid");
  if (Description.empty()) return Error::New("field has no children but Description is empty");
  return Error();
}

// The root must be an inner node, because the example is always matched member by member against
// it.
Error ValidateJsonOutput(const JsonOutput* output) {
  if (output == nullptr) return Error::New("JsonOutput is absent");
  if (output->Fields == nullptr) return Error::New("JsonOutput has no Fields");
  if (output->Fields->isLeafNode()) {
    return Error::New(
        "top level FieldInfo is leaf node (JsonOutput does not contain child fields)");
  }
  // The rendered text is thrown away; only a failure matters, so an example that is neither a
  // proto message nor a custom record is refused before the tree walk.
  if (Error err = RenderCodeSnippet(output->StructuredExample).error()) {
    return Error::Format("failed to render code snippet: {}", err);
  }
  return validateField(output->StructuredExample, *output->Fields);
}

// Each level wraps a child's error with its own name, so a nested failure carries a chain of
// "validation recursively failed" prefixes, one per struct, array and pointer step.
Error validateField(const ExampleValue& value, const FieldInfo& field) {
  if (Error err = field.validate()) {
    return Error::Format("validation failed for field \"{}\": {}", field.Name, err);
  }
  // An ignored node accepts any value, including a zero or null one.
  if (field.IgnoreField) return Error();

  if (value.Kind() == Kind::kStruct) {
    // A struct described as a forced string, such as a set timestamp message, is accepted without
    // its members being looked at.
    if (field.ForceStringType) return Error();
    std::vector<ExampleMember> members = value.Members();
    // A leaf node describes zero members, so a message described as a leaf fails here, for example
    // with "Type has 1 child fields but found FieldInfo for 0".
    std::size_t described = field.ChildFields ? field.ChildFields->size() : 0;
    if (members.size() != described) {
      return Error::Format(
          "mismatch on number of child fields for struct field \"{}\" of type {}. Type has {} "
          "child fields but found FieldInfo for {}",
          field.Name, value.TypeName(), members.size(), described);
    }
    // Members are paired with nodes by position, so the two lists must be in the same order; the
    // first failing position ends the check.
    for (std::size_t j = 0; j < members.size(); ++j) {
      // ChildFields is present whenever the loop runs, because a non-zero member count had to
      // equal its size.
      const FieldInfo& child = (*field.ChildFields)[j];
      if (members[j].name != child.Name) {
        return Error::Format(
            "name mismatch for field at position {}, StructuredExample is: \"{}\" but the "
            "FieldInfo at the same position is: \"{}\"",
            j, members[j].name, child.Name);
      }
      if (Error err = validateField(members[j].value, child)) {
        return Error::Format(
            "validation recursively failed for field \"{}\", childField \"{}\": {}", field.Name,
            child.Name, err);
      }
    }
    return Error();
  }

  // The zero check comes before the kind dispatch, so empty collections, null pointers and zero
  // scalars all fail with the same message. Struct values never reach it, since isZeroValue
  // returns an error for them.
  Result<bool> zero = isZeroValue(value);
  if (!zero.ok()) {
    return Error::Format("zero value check for field \"{}\" failed: {}", field.Name, zero.error());
  }
  if (*zero) {
    return Error::Format(
        "field \"{}\" is of zero value in the StructuredExample, a valid value is required",
        field.Name);
  }

  switch (value.Kind()) {
    case Kind::kArray:
    case Kind::kSlice:
      // A second element is refused here, and an empty collection has already failed as a zero
      // value.
      if (value.Len() != 1) {
        return Error::Format(
            "field \"{}\" is an array-like type but does not have exactly one element in the "
            "StructuredExample",
            field.Name);
      }
      if (!field.IsArray) {
        return Error::Format("field \"{}\": fieldInfo IsArray flag not set for array type",
                             field.Name);
      }
      // The element is checked against the same node, so an array node describes its element; a
      // repeated message adds one wrapper for the array and one for the pointer.
      if (Error err = validateField(value.Index(0), field)) {
        return Error::Format("validation recursively failed for field \"{}\": {}", field.Name, err);
      }
      return Error();
    case Kind::kPtr:
    case Kind::kInterface:
      // Only non-nil pointers get here; the target is checked against the unchanged node.
      if (Error err = validateField(value.Elem(), field)) {
        return Error::Format("validation recursively failed for field \"{}\": {}", field.Name, err);
      }
      return Error();
    case Kind::kMap:
      // A single entry reaches the not-implemented error, two or more get the count message, and
      // an empty map has already failed as zero.
      if (value.Len() == 1) return Error::New("support for maps is not implemented");
      return Error::Format(
          "field {} is collection type but does not have exactly one element in the "
          "StructuredExample",
          field.Name);
    default:
      // A forced string accepts any scalar kind, such as an enum that reports int32. Otherwise the
      // kinds must match exactly, so an int32 value described as uint32 fails.
      if (field.ForceStringType || value.Kind() == field.Kind) return Error();
      return Error::Format(
          "type mismatch for field \"{}\", in the StructuredExample it's of type: \"{}\", but in "
          "the FieldInfo is of Kind \"{}\"",
          field.Name, KindName(value.Kind()), KindName(field.Kind));
  }
}

// Collections and strings count as zero by length, and pointers and interfaces by nil. Struct and
// every kind not listed produce an error, not a result.
Result<bool> isZeroValue(const ExampleValue& value) {
  switch (value.Kind()) {
    case Kind::kInvalid:
      return true;
    case Kind::kBool:
      return !value.Bool();
    case Kind::kInt:
    case Kind::kInt8:
    case Kind::kInt16:
    case Kind::kInt32:
    case Kind::kInt64:
      return value.Int() == 0;
    case Kind::kUint:
    case Kind::kUint8:
    case Kind::kUint16:
    case Kind::kUint32:
    case Kind::kUint64:
      return value.Uint() == 0;
    case Kind::kFloat32:
    case Kind::kFloat64:
      // Negative zero compares equal to 0 and so counts as zero as well.
      return value.Float() == 0;
    case Kind::kArray:
    case Kind::kMap:
    case Kind::kSlice:
    case Kind::kString:
      return value.Len() == 0;
    case Kind::kPtr:
    case Kind::kInterface:
      return value.IsNil();
    default:
      return Error::Format("unsupported Kind: \"{}\"", KindName(value.Kind()));
  }
}

// The invalid kind is tested first so that a missing example gets its own message. A proto message
// is tried before a custom record.
Result<std::string> RenderCodeSnippet(const ExampleValue& example) {
  if (example.Kind() == Kind::kInvalid) return Error::New("StructuredExample is absent");
  if (const google::protobuf::Message* message = example.AsProto()) {
    Result<std::string> json = log::ProtoToIndentedJson(*message);
    if (!json.ok()) {
      return Error::Format("failed to generate example code snippet from proto object: {}",
                           json.error());
    }
    return std::move(*json);
  }
  if (const log::CustomGuaranteedMessage* custom = example.AsCustom()) {
    return custom->JSON();
  }
  return Error::New("unable to interpret the structuredExample as either Proto or Custom");
}

// The list is taken and returned by value and moved through the recursion, so leaves accumulate in
// tree order after any entries passed in. Stored pointers refer to nodes in `field`'s tree, which
// must outlive the result.
std::vector<leafNodeField> GetLeafNodeChildFields(std::string prefix, const FieldInfo& field,
                                                  std::vector<leafNodeField> leaves) {
  if (field.IgnoreField) return leaves;
  // The array marker is added before the leaf test, so a repeated leaf "tag" becomes "tag[i]" and
  // a repeated inner node becomes the prefix "workerFlags[i]".
  if (field.IsArray) prefix += "[i]";
  if (field.isLeafNode()) {
    leaves.push_back({prefix, &field});
    return leaves;
  }
  // No dot follows an empty prefix, so a root called with "" contributes nothing and its children
  // are named bare. For example, "workerFlags[i]" plus "." plus "key" gives "workerFlags[i].key".
  if (!prefix.empty()) prefix += ".";
  for (const FieldInfo& child : *field.ChildFields) {
    leaves = GetLeafNodeChildFields(prefix + child.Name, child, std::move(leaves));
  }
  return leaves;
}

google::protobuf::Timestamp GetPlaceholderStartTime() {
  google::protobuf::Timestamp t;
  t.set_seconds(kPlaceholderStartSeconds);
  return t;
}

google::protobuf::Timestamp GetPlaceholderStopTime() {
  google::protobuf::Timestamp t;
  // Stop is 3600 seconds, one hour, after start; nanos stay at zero in both.
  t.set_seconds(kPlaceholderStartSeconds + 3600);
  return t;
}

// Sets only the name, kind and description, so validate passes when kind is not invalid and the
// description is non-empty.
FieldInfo Leaf(std::string name, Kind kind, std::string description) {
  return FieldInfo{.Name = std::move(name), .Kind = kind, .Description = std::move(description)};
}

// Kind string together with ForceStringType is the only combination that validate allows for a
// forced string.
FieldInfo StringLeaf(std::string name, std::string description) {
  return FieldInfo{.Name = std::move(name),
                   .Kind = Kind::kString,
                   .Description = std::move(description),
                   .ForceStringType = true};
}

// Kind and Description stay zero as validate requires for an inner node; an empty `children` would
// fail validate.
FieldInfo Inner(std::string name, std::vector<FieldInfo> children, bool is_array) {
  return FieldInfo{
      .Name = std::move(name), .ChildFields = std::move(children), .IsArray = is_array};
}

std::shared_ptr<const FieldInfo> TopLevel(std::vector<FieldInfo> children) {
  // The root is never an array, and its name is never part of a leaf's dotted name.
  return std::make_shared<const FieldInfo>(Inner("top_level", std::move(children)));
}

}  // namespace nimbo::docgen
