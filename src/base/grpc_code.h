#pragma once

#include <string>

namespace nimbo {

// The gRPC status codes that the tool's own logic tells apart, by number (the code numbers are
// part of the wire protocol), for code that sees a status without gRPC's headers.
namespace grpc_code {
constexpr int kInvalidArgument = 3;
constexpr int kNotFound = 5;
constexpr int kPermissionDenied = 7;
constexpr int kResourceExhausted = 8;
constexpr int kUnimplemented = 12;
constexpr int kDataLoss = 15;
constexpr int kUnauthenticated = 16;
// The highest code gRPC defines.
constexpr int kLast = kUnauthenticated;
}  // namespace grpc_code

// The canonical CamelCase name of a gRPC status code ("NotFound"); "Code(17)" for others.
inline std::string GrpcCodeName(int code) {
  static const char* const kNames[] = {
      "OK",       "Canceled",       "Unknown",          "InvalidArgument",   "DeadlineExceeded",
      "NotFound", "AlreadyExists",  "PermissionDenied", "ResourceExhausted", "FailedPrecondition",
      "Aborted",  "OutOfRange",     "Unimplemented",    "Internal",          "Unavailable",
      "DataLoss", "Unauthenticated"};
  if (code >= 0 && code < static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))) return kNames[code];
  return "Code(" + std::to_string(code) + ")";
}

}  // namespace nimbo
