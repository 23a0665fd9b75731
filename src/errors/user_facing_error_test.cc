/*
 * Tests that a UserFacingError keeps its message and exit code, renders its plain and JSON forms,
 * and survives the round trip through an Error. Unwrapping only finds a failure that the error
 * value itself carries: a user-facing error, or a gRPC status turned into a code-4 connection
 * message. Wrapped or plain errors yield nothing.
 */
#include "errors/user_facing_error.h"

#include <gtest/gtest.h>

namespace nimbo::errors {
namespace {

TEST(UserFacingError, StringAndJsonForms) {
  const struct {
    std::string message;
    int code;
    const char* string;
    const char* json;
  } cases[] = {
      {"Conflicting flags.", 1, "Conflicting flags.",
       R"({"errorMessage":"Conflicting flags.","errorCode":1})"},
      {"Encountered connection error: status code NotFound: gone", 4,
       "Encountered connection error: status code NotFound: gone (error 4)",
       R"({"errorMessage":"Encountered connection error: status code NotFound: gone","errorCode":4})"},
      {"say \"x\"\n<&>", 1, "say \"x\"\n<&>",
       R"({"errorMessage":"say \"x\"\n\u003c\u0026\u003e","errorCode":1})"},
  };
  for (const auto& c : cases) {
    const UserFacingError error(c.message, c.code);
    EXPECT_EQ(error.Message(), c.message);
    EXPECT_EQ(error.ExitCode(), c.code);
    EXPECT_EQ(error.String(), c.string);
    EXPECT_EQ(error.JSON(), c.json);
  }
}

TEST(NewUserFacingError, FormatsMessageAndIsRecognisedAgain) {
  // The error's text is String(), so the default code adds no suffix here, while the code-4 error
  // below ends in " (error 4)".
  const Error error = NewUserFacingError("test error returned from {}", "test command");
  EXPECT_EQ(error.text(), "test error returned from test command");
  const auto unwrapped = UnwrapUserFacingError(error);
  ASSERT_TRUE(unwrapped.has_value());
  EXPECT_EQ(unwrapped->Message(), "test error returned from test command");
  EXPECT_EQ(unwrapped->ExitCode(), ErrorExitCodeDefault);

  const Error with_code = NewUserFacingErrorWithCode(ErrorExitCodeConnection, "down: {}", 7);
  EXPECT_EQ(with_code.text(), "down: 7 (error 4)");
  EXPECT_EQ(UnwrapUserFacingError(with_code)->ExitCode(), ErrorExitCodeConnection);
}

TEST(UnwrapUserFacingError, IgnoresOtherErrors) {
  const Error user = NewUserFacingError("inner");
  EXPECT_FALSE(UnwrapUserFacingError(Error()).has_value());
  EXPECT_FALSE(UnwrapUserFacingError(Error::New("plain")).has_value());
  // Format embeds the inner error only as text, so the wrapper is not recognised even though its
  // message contains one.
  EXPECT_FALSE(UnwrapUserFacingError(Error::Format("wrapped: {}", user)).has_value());
  // A gRPC status error is not a user-facing error for this function; only
  // UnwrapGRPCErrorAsUserFacingError converts it.
  EXPECT_FALSE(UnwrapUserFacingError(Error::FromGrpcStatus(5, "m", "t")).has_value());
}

// The message is built from the status message, not from the error's text "rpc failed: ...". An
// empty status message leaves a trailing ": ", and code 17 has no canonical name, so it shows as
// Code(17).
TEST(UnwrapGRPCErrorAsUserFacingError, NamesTheStatusCodeWithCodeFour) {
  const struct {
    int code;
    std::string message;
    const char* want;
  } cases[] = {
      {5, "deployment d1 not found",
       "Encountered connection error: status code NotFound: deployment d1 not found"},
      {14, "failed to connect",
       "Encountered connection error: status code Unavailable: failed to connect"},
      {16, "", "Encountered connection error: status code Unauthenticated: "},
      {0, "", "Encountered connection error: status code OK: "},
      {17, "odd", "Encountered connection error: status code Code(17): odd"},
  };
  for (const auto& c : cases) {
    const auto error = UnwrapGRPCErrorAsUserFacingError(
        Error::FromGrpcStatus(c.code, c.message, "rpc failed: " + c.message));
    ASSERT_TRUE(error.has_value()) << c.want;
    EXPECT_EQ(error->Message(), c.want);
    EXPECT_EQ(error->ExitCode(), ErrorExitCodeConnection);
  }
}

TEST(UnwrapGRPCErrorAsUserFacingError, DoesNotSearchWrappedErrors) {
  const Error grpc = Error::FromGrpcStatus(5, "gone", "rpc error: code = NotFound desc = gone");
  // Both a Format wrapper and a user-facing error lack a gRPC status of their own, so neither
  // converts.
  EXPECT_FALSE(UnwrapGRPCErrorAsUserFacingError(Error::Format("listing: {}", grpc)).has_value());
  EXPECT_FALSE(UnwrapGRPCErrorAsUserFacingError(NewUserFacingError("x")).has_value());
}

}  // namespace
}  // namespace nimbo::errors
