#pragma once

#include <string_view>

namespace nimbo::docgen {

// The kind of an example value, and the type the documentation prints for a leaf field.
// Invalid, the zero kind, means "no kind": inner and ignored nodes have it.
enum class Kind {
  Invalid,
  Bool,
  Int,
  Int8,
  Int16,
  Int32,
  Int64,
  Uint,
  Uint8,
  Uint16,
  Uint32,
  Uint64,
  Float32,
  Float64,
  Array,
  Interface,
  Map,
  Ptr,
  Slice,
  String,
  Struct,
};

// The lower-case name that messages and the documentation print, e.g. "int32".
std::string_view KindName(Kind kind);

}  // namespace nimbo::docgen
