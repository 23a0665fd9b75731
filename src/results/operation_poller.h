#pragma once

#include <grpcpp/client_context.h>

#include <chrono>
#include <functional>
#include <memory>

#include "base/error.h"
#include "base/io.h"
#include "base/result.h"
#include "google/longrunning/operations.pb.h"
#include "log/logger.h"

namespace nimbo::results {

// The pause between two polls of a long-running operation.
inline constexpr std::chrono::milliseconds DefaultPollingDuration{200};

// The one method of the Operations service that the tool uses.
class OperationsClient {
 public:
  virtual ~OperationsClient() = default;
  virtual Error GetOperation(grpc::ClientContext* ctx,
                             const google::longrunning::GetOperationRequest& request,
                             google::longrunning::Operation* response) = 0;
};

// Polling failures that the user has to mend: only NotFound.
bool isUserError(int code);

// Polling failures that end the wait: the user errors, and what asking again cannot clear:
// refused credentials or permission, a request or an answer the other side cannot take (an
// answer that does not decode as an operation included), a method the service lacks, data the
// service has lost. Others, such as Unavailable, DeadlineExceeded or a state the service is
// in (FailedPrecondition, OutOfRange), may pass.
bool IsFinalPollFailure(const Error& err);

// Follows a long-running operation until it is done, asking `client` every `poll_interval`, each
// poll under a fresh context from `new_context` (its own deadline). A failed poll is warned about
// through `logger` and retried with the operation's first name, unless IsFinalPollFailure says it
// ends the wait.
//
// Ctrl-C or SIGTERM during the wait ends it at once, cancelling a poll in flight: a warning that
// the operation goes on, then io.Exit with InterruptedExitStatus (130 or 143 on POSIX systems).
// Once Poll returns, a signal has its usual effect again.
class OperationPoller {
 public:
  using ContextFactory = std::function<std::unique_ptr<grpc::ClientContext>()>;

  OperationPoller(log::Logger& logger, ContextFactory new_context, Io& io,
                  std::chrono::nanoseconds poll_interval)
      : logger_(logger),
        new_context_(std::move(new_context)),
        io_(io),
        poll_interval_(poll_interval) {}

  // The operation in its final state, done; or why the wait ended without it.
  Result<google::longrunning::Operation> Poll(const google::longrunning::Operation& initial_op,
                                              OperationsClient& client);

 private:
  log::Logger& logger_;
  ContextFactory new_context_;
  Io& io_;
  std::chrono::nanoseconds poll_interval_;
};

}  // namespace nimbo::results
