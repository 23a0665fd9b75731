#include "errors/rewrite_grpc_error.h"

#include <re2/re2.h>

namespace nimbo::errors {

UserFacingError RewriteGRPCErrorMessage(const UserFacingError& error, bool is_cloud) {
  // Two wordings of a refused TCP connection: that of a dial error of the transport the
  // service's other clients use (POSIX "connection refused" and Windows "actively refused"),
  // and that of our gRPC library ("Failed to connect to remote host: Connection refused" for
  // IPv4 and IPv6 alike). Neither lets `.` cross a line break.
  static const RE2 kDialRefused(
      ".*transport: Error while dialing dial tcp.* connect.* connection.* refused.*");
  static const RE2 kConnectRefused(
      "(?i)(?:failed to connect to (?:remote host|all addresses)|\\bconnect(?:ex)?:)[^\\n]*"
      "(?:connection refused|actively refused)");
  // Our gRPC library's Windows transport words every failed connect alike, keeping the system's
  // reason out of the message; for the local service the cause is nearly always that nothing
  // listens.
  static const RE2 kWindowsConnectFailed(
      "failed to connect to all addresses; last error: UNAVAILABLE: ipv[46]:[^\\n]*: WSA Error");
  if (is_cloud) return error;
  if (!RE2::PartialMatch(error.Message(), kDialRefused) &&
      !RE2::PartialMatch(error.Message(), kConnectRefused) &&
      !RE2::PartialMatch(error.Message(), kWindowsConnectFailed)) {
    return error;
  }
  return UserFacingError(
      "Unable to connect to local API service. Please ensure it is running with \"gridctl "
      "service status\".",
      ErrorExitCodeConnection);
}

}  // namespace nimbo::errors
