#pragma once

#include <grpcpp/support/status.h>

#include <string>

#include "base/error.h"

namespace nimbo::emulator {

// A failure that the service answers with the gRPC status `code` and `message`.
inline Error StatusError(grpc::StatusCode code, std::string message) {
  std::string text = message;
  return Error::FromGrpcStatus(code, std::move(message), std::move(text));
}

// The status to answer for a result: OK for success, the error's own status when it carries
// one, INTERNAL with its text otherwise.
inline grpc::Status ToGrpcStatus(const Error& error) {
  if (error.ok()) return grpc::Status::OK;
  if (const auto& status = error.grpc_status()) {
    return grpc::Status(static_cast<grpc::StatusCode>(status->code), status->message);
  }
  return grpc::Status(grpc::StatusCode::INTERNAL, error.text());
}

}  // namespace nimbo::emulator
