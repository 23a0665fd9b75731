#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <grpcpp/client_context.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/io.h"
#include "base/result.h"
#include "cli/command.h"
#include "client/connection.h"

namespace nimbo::schema {

// The four callables a schema-derived command receives. They are captured when the command is
// made and called only when it runs, so they may read options that are parsed later.
struct MethodCommandDeps {
  std::function<Result<std::shared_ptr<client::Connection>>()> connectionFactory;
  std::function<std::unique_ptr<grpc::ClientContext>()> ctxFactory;
  std::function<Error(cli::Command&, const google::protobuf::Message&)> responseHandler;
  // Completes the request built from the flags with what they do not hold (the next page of a
  // walk, a file's content), before anything is dialled; may be empty. Its error ends the run.
  std::function<Error(cli::Command&, google::protobuf::Message& request)> fill_request;
  // Where internal failures of generated code are reported before the process stops.
  Io* io = nullptr;
};

// Makes the command of an annotated method: texts from its command annotation, one local flag
// per annotated request field (nested messages flattened), enumeration pre-run checks, and a
// run function that builds the request from the flags (completed by `fill_request`), dials,
// refuses text fields that are not UTF-8, calls and hands the response on.
// The prototypes are the default instances of the method's generated request and response classes.
// Messages are made from them rather than by the generated pool's message factory, whose first
// use builds the descriptors of descriptor.proto itself.
std::unique_ptr<cli::Command> NewMethodCommand(const google::protobuf::MethodDescriptor& method,
                                               const google::protobuf::Message& request_prototype,
                                               const google::protobuf::Message& response_prototype,
                                               MethodCommandDeps deps);

// The request built from the command's current flag values, as the run function builds it;
// `prototype` is the default instance of the request's class.
std::unique_ptr<google::protobuf::Message> CreateCliRequest(
    const google::protobuf::Message& prototype, cli::Command& cmd, Io& io);

}  // namespace nimbo::schema
