#include "docgen/kind.h"

namespace nimbo::docgen {

std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::Invalid:
      return "invalid";
    case Kind::Bool:
      return "bool";
    case Kind::Int:
      return "int";
    case Kind::Int8:
      return "int8";
    case Kind::Int16:
      return "int16";
    case Kind::Int32:
      return "int32";
    case Kind::Int64:
      return "int64";
    case Kind::Uint:
      return "uint";
    case Kind::Uint8:
      return "uint8";
    case Kind::Uint16:
      return "uint16";
    case Kind::Uint32:
      return "uint32";
    case Kind::Uint64:
      return "uint64";
    case Kind::Float32:
      return "float32";
    case Kind::Float64:
      return "float64";
    case Kind::Array:
      return "array";
    case Kind::Interface:
      return "interface";
    case Kind::Map:
      return "map";
    case Kind::Ptr:
      return "ptr";
    case Kind::Slice:
      return "slice";
    case Kind::String:
      return "string";
    case Kind::Struct:
      return "struct";
  }
  return "invalid";
}

}  // namespace nimbo::docgen
