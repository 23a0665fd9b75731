#pragma once

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>
#include <grpcpp/client_context.h>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "base/error.h"
#include "globalopts/global_opts.h"
#include "google/longrunning/operations.pb.h"

namespace nimbo::rpc {

// The pause between two polls of a long-running operation.
inline constexpr std::chrono::milliseconds DefaultPollingDuration{200};

// Prints the message as the command's result.
Error GenericHandleResponseAsJSON(const google::protobuf::Message& message,
                                  globalopts::GlobalOpts* globalOpts);

// The one method of the Operations service that the tool uses.
class OperationsClient {
 public:
  virtual ~OperationsClient() = default;
  virtual Error GetOperation(grpc::ClientContext* ctx,
                             const google::longrunning::GetOperationRequest& request,
                             google::longrunning::Operation* response) = 0;
};

// An operations client over a new connection made like the one that started the operation.
std::pair<std::unique_ptr<OperationsClient>, Error> CreateOperationClient(
    globalopts::GlobalOpts* globalOpts);

// Turns a finished operation's response (nullptr when it holds none) into the final result.
using CastFn = std::function<std::pair<std::unique_ptr<google::protobuf::Message>, Error>(
    const google::protobuf::Any* response)>;

// Polls the operation until it is done, then prints its result or reports its failure. A SIGINT
// or SIGTERM caught during the wait (InterruptibleWait) ends it at once: a warning that the
// operation goes on, then io.exit with 130 or 143.
Error GenericHandleLongRunningResponseAsJSON(const google::longrunning::Operation& initialOp,
                                             globalopts::GlobalOpts* globalOpts,
                                             std::chrono::nanoseconds pollInterval,
                                             const CastFn& castFn, OperationsClient& client);

// Polling failures that end the wait: only NotFound.
bool isUserError(int code);

}  // namespace nimbo::rpc
