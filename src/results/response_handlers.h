#pragma once

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>

#include <chrono>
#include <functional>
#include <memory>

#include "base/error.h"
#include "base/result.h"
#include "globalopts/global_opts.h"
#include "google/longrunning/operations.pb.h"
#include "results/operation_poller.h"

namespace nimbo::results {

// Prints the message as the command's result.
Error GenericHandleResponseAsJSON(const google::protobuf::Message& message,
                                  globalopts::GlobalOpts* global_opts);

// An operations client over a new connection made like the one that started the operation.
Result<std::unique_ptr<OperationsClient>> CreateOperationClient(
    globalopts::GlobalOpts* global_opts);

// Turns a finished operation's response (nullptr when it holds none) into the final result.
using CastFn = std::function<Result<std::unique_ptr<google::protobuf::Message>>(
    const google::protobuf::Any* response)>;

// Follows the operation to its end (OperationPoller), then prints its result or reports its
// failure.
Error GenericHandleLongRunningResponseAsJSON(const google::longrunning::Operation& initial_op,
                                             globalopts::GlobalOpts* global_opts,
                                             std::chrono::nanoseconds poll_interval,
                                             const CastFn& cast_fn, OperationsClient& client);

}  // namespace nimbo::results
