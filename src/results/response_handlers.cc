/*
 * Turns a command's reply into printed output. A plain message goes straight to the logger's
 * guaranteed output. A long-running operation is first followed to the end by an OperationPoller,
 * then either reported as a failure or cast to its concrete message and printed the same way.
 * CreateOperationClient builds the OperationsClient that the poller needs from a gRPC connection
 * obtained through the global options.
 */
#include "results/response_handlers.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "text/line_breaks.h"

namespace nimbo::results {
namespace {

// Sends each GetOperation over the shared connection by its full gRPC method path, holding a share
// of the connection for as long as the client lives.
class ConnectionOperationsClient : public OperationsClient {
 public:
  explicit ConnectionOperationsClient(std::shared_ptr<client::Connection> conn)
      : conn_(std::move(conn)) {}

  Error GetOperation(grpc::ClientContext* ctx,
                     const google::longrunning::GetOperationRequest& request,
                     google::longrunning::Operation* response) override {
    return conn_->Call("/google.longrunning.Operations/GetOperation", ctx, request, response);
  }

 private:
  std::shared_ptr<client::Connection> conn_;
};

// The details list as "[d1 d2]", each in the compact text form.
std::string FormatDetails(const google::rpc::Status& status) {
  std::vector<std::string> parts;
  for (const google::protobuf::Any& detail : status.details()) {
    parts.push_back(detail.ShortDebugString());
  }
  // Joins the parts with single spaces inside brackets: two details give "[a b]", and none give
  // "[]".
  return fmt::format("[{}]", fmt::join(parts, " "));
}

}  // namespace

Error GenericHandleResponseAsJSON(const google::protobuf::Message& message,
                                  globalopts::GlobalOpts* global_opts) {
  Result<std::unique_ptr<log::Logger>> logger = global_opts->ToLogger();
  if (!logger.ok()) return logger.error();
  (*logger)->GuaranteedOutputProto(&message);
  return Error();
}

Result<std::unique_ptr<OperationsClient>> CreateOperationClient(
    globalopts::GlobalOpts* global_opts) {
  Result<std::shared_ptr<client::Connection>> conn = global_opts->ToGRPCClientConn();
  if (!conn.ok()) return conn.error();
  // Upcasts to the base pointer so the value fits the Result of OperationsClient.
  return std::unique_ptr<OperationsClient>(
      std::make_unique<ConnectionOperationsClient>(*std::move(conn)));
}

Error GenericHandleLongRunningResponseAsJSON(const google::longrunning::Operation& initial_op,
                                             globalopts::GlobalOpts* global_opts,
                                             std::chrono::nanoseconds poll_interval,
                                             const CastFn& cast_fn, OperationsClient& client) {
  Result<std::unique_ptr<log::Logger>> logger = global_opts->ToLogger();
  if (!logger.ok()) return logger.error();

  // The lambda makes a fresh ClientContext for every poll, since a gRPC context serves only one
  // call.
  OperationPoller poller(
      **logger, [global_opts] { return global_opts->ToContext(); }, global_opts->io(),
      poll_interval);
  Result<google::longrunning::Operation> done = poller.Poll(initial_op, client);
  if (!done.ok()) return done.error();

  if (done->has_error()) {
    const google::rpc::Status& status = done->error();
    // The code is printed as its number, e.g. 9. Escaping line breaks keeps the service's message
    // on the tool's own line.
    std::string text =
        fmt::format("Long running operation failed with error {}: {} ({})", status.code(),
                    text::EscapeLineBreaks(status.message()), FormatDetails(status));
    (*logger)->DetailedErrorf("{}", text);
    return Error::New(text);
  }
  Result<std::unique_ptr<google::protobuf::Message>> result =
      cast_fn(done->has_response() ? &done->response() : nullptr);
  // A cast failure is only returned, not logged here, so nothing reaches stderr for it.
  if (!result.ok()) {
    return Error::Format("Failed to unmarshall long running operation response: {}",
                         result.error());
  }
  return GenericHandleResponseAsJSON(**result, global_opts);
}

}  // namespace nimbo::results
