#pragma once

#include <string_view>

namespace nimbo::docgen {

// The kind of an example value, and the type the documentation prints for a leaf field.
// kInvalid, the zero kind, means "no kind": inner and ignored nodes have it.
enum class Kind {
  kInvalid,
  kBool,
  kInt,
  kInt8,
  kInt16,
  kInt32,
  kInt64,
  kUint,
  kUint8,
  kUint16,
  kUint32,
  kUint64,
  kFloat32,
  kFloat64,
  kArray,
  kInterface,
  kMap,
  kPtr,
  kSlice,
  kString,
  kStruct,
};

// The lower-case name that messages and the documentation print, e.g. "int32".
std::string_view KindName(Kind kind);

}  // namespace nimbo::docgen
