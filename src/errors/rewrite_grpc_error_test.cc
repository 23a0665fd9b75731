/*
 * Tests RewriteGRPCErrorMessage through the route an error without a user-facing form takes. A
 * gRPC status is first wrapped as a connection error with code 4 and then possibly replaced by the
 * local hint. An error with no status goes to the catch-all with code 1. The cases cover each
 * wording the patterns must match, the cloud bypass, and near misses that must keep the wrapped
 * message.
 */
#include "errors/rewrite_grpc_error.h"

#include <gtest/gtest.h>

#include "errors/unknown_error_rewriting.h"

namespace nimbo::errors {
namespace {

// Must equal the hint text in the rewriter character for character, or every local case fails.
constexpr char kLocalHint[] =
    "Unable to connect to local API service. Please ensure it is running with \"gridctl service "
    "status\".";

// The classification the error exit applies to an error that is not user-facing.
UserFacingError Classify(const Error& error, bool is_cloud) {
  // Only an error carrying a gRPC status gets here; text that merely looks like one does not
  // count.
  if (auto grpc = UnwrapGRPCErrorAsUserFacingError(error)) {
    return RewriteGRPCErrorMessage(*grpc, is_cloud);
  }
  return UnknownErrorCatchAll(error);
}

TEST(RewriteGRPCErrorMessage, RecognisesRefusedLocalConnections) {
  // Shared by a local and a cloud case, so only is_cloud differs between them.
  const Error refused_ipv4 = Error::FromGrpcStatus(
      14,
      "failed to connect to all addresses; last error: UNKNOWN: ipv4:127.0.0.1:9876: Failed to "
      "connect to remote host: Connection refused",
      "unavailable");
  // The line-split dial error misses because no pattern lets "." match the line break. "Socket
  // closed" and "access refused" name no refused connection. Status code 7 is printed as
  // PermissionDenied.
  const struct {
    const char* name;
    Error error;
    bool is_cloud;
    const char* want_message;
    // Stays 4 whenever a status was wrapped, rewritten or not; it is 1 only for the catch-all.
    int want_code;
  } cases[] = {
      {"library wording, IPv4", refused_ipv4, false, kLocalHint, 4},
      {"library wording, IPv4, cloud", refused_ipv4, true,
       "Encountered connection error: status code Unavailable: failed to connect to all "
       "addresses; last error: UNKNOWN: ipv4:127.0.0.1:9876: Failed to connect to remote host: "
       "Connection refused",
       4},
      {"library wording, IPv6",
       Error::FromGrpcStatus(14,
                             "failed to connect to all addresses; last error: UNKNOWN: "
                             "ipv6:%5B::1%5D:9876: Failed to connect to remote host: Connection "
                             "refused",
                             "unavailable"),
       false, kLocalHint, 4},
      {"library wording on Windows, IPv4",
       Error::FromGrpcStatus(14,
                             "failed to connect to all addresses; last error: UNAVAILABLE: "
                             "ipv4:127.0.0.1:9876: WSA Error",
                             "unavailable"),
       false, kLocalHint, 4},
      {"library wording on Windows, IPv6, cloud",
       Error::FromGrpcStatus(14,
                             "failed to connect to all addresses; last error: UNAVAILABLE: "
                             "ipv6:%5B::1%5D:443: WSA Error",
                             "unavailable"),
       true,
       "Encountered connection error: status code Unavailable: failed to connect to all "
       "addresses; last error: UNAVAILABLE: ipv6:%5B::1%5D:443: WSA Error",
       4},
      {"older library wording",
       Error::FromGrpcStatus(14, "connect: Connection refused (111)", "unavailable"), false,
       kLocalHint, 4},
      {"dial error, POSIX",
       Error::FromGrpcStatus(14,
                             "connection error: desc = \"transport: Error while dialing dial tcp "
                             "127.0.0.1:9876: connect: connection refused\"",
                             "unavailable"),
       false, kLocalHint, 4},
      {"dial error, Windows",
       Error::FromGrpcStatus(14,
                             "connection error: desc = \"transport: Error while dialing dial tcp "
                             "127.0.0.1:9876: connectex: No connection could be made because the "
                             "target machine actively refused it.\"",
                             "unavailable"),
       false, kLocalHint, 4},
      {"dial error split over lines",
       Error::FromGrpcStatus(14, "transport: Error while dialing dial tcp 127.0.0.1:9876\nrefused",
                             "unavailable"),
       false,
       "Encountered connection error: status code Unavailable: transport: Error while dialing dial "
       "tcp 127.0.0.1:9876\nrefused",
       4},
      {"other unavailable failure",
       Error::FromGrpcStatus(14,
                             "failed to connect to all addresses; last error: UNAVAILABLE: "
                             "ipv4:10.0.0.1:443: Socket closed",
                             "unavailable"),
       false,
       "Encountered connection error: status code Unavailable: failed to connect to all "
       "addresses; last error: UNAVAILABLE: ipv4:10.0.0.1:443: Socket closed",
       4},
      {"refusal that is no connection failure",
       Error::FromGrpcStatus(7, "access refused", "denied"), false,
       "Encountered connection error: status code PermissionDenied: access refused", 4},
      {"status only inside the text",
       Error::New("rpc error: code = Unavailable desc = failed to connect to remote host: "
                  "Connection refused"),
       false,
       "Encountered an error during command execution: rpc error: code = Unavailable desc = "
       "failed to connect to remote host: Connection refused",
       1},
  };
  // Each case runs through Classify, so the wrapping step and the rewrite are checked together.
  for (const auto& c : cases) {
    const UserFacingError got = Classify(c.error, c.is_cloud);
    EXPECT_EQ(got.Message(), c.want_message) << c.name;
    EXPECT_EQ(got.ExitCode(), c.want_code) << c.name;
  }
}

// Any matching message is replaced by the hint, and String appends the code because 4 is not the
// default.
TEST(RewriteGRPCErrorMessage, LocalHintEndsWithErrorFour) {
  const UserFacingError got = RewriteGRPCErrorMessage(
      UserFacingError("Failed to connect to remote host: Connection refused", 4), false);
  EXPECT_EQ(got.String(), std::string(kLocalHint) + " (error 4)");
}

}  // namespace
}  // namespace nimbo::errors
