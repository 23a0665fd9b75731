/*
 * Maps each Kind enumerator to the fixed lower-case name that messages and the documentation
 * tables print.
 */
#include "docgen/kind.h"

namespace nimbo::docgen {

std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::kInvalid:
      return "invalid";
    case Kind::kBool:
      return "bool";
    case Kind::kInt:
      return "int";
    case Kind::kInt8:
      return "int8";
    case Kind::kInt16:
      return "int16";
    case Kind::kInt32:
      return "int32";
    case Kind::kInt64:
      return "int64";
    case Kind::kUint:
      return "uint";
    case Kind::kUint8:
      return "uint8";
    case Kind::kUint16:
      return "uint16";
    case Kind::kUint32:
      return "uint32";
    case Kind::kUint64:
      return "uint64";
    case Kind::kFloat32:
      return "float32";
    case Kind::kFloat64:
      return "float64";
    case Kind::kArray:
      return "array";
    case Kind::kInterface:
      return "interface";
    case Kind::kMap:
      return "map";
    case Kind::kPtr:
      return "ptr";
    case Kind::kSlice:
      return "slice";
    case Kind::kString:
      return "string";
    case Kind::kStruct:
      return "struct";
  }
  // Reached only when kind holds a value outside the enumerators, such as one made by static_cast
  // from an integer; such a value then prints the same name as kInvalid.
  return "invalid";
}

}  // namespace nimbo::docgen
