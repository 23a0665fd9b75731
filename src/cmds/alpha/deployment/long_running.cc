/*
 * Turns the operation that create and delete return into printed output. The handler opens an
 * operations client, then passes the operation to the generic long-running handler along with the
 * default polling duration. It also passes extractDeploymentFromResponse, which converts the
 * operation's final response into a Deployment.
 */
#include "cmds/alpha/deployment/long_running.h"

#include "base/result.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "google/longrunning/operations.pb.h"
#include "results/response_handlers.h"

namespace nimbo::cmds::alpha::deployment {

Result<std::unique_ptr<google::protobuf::Message>> extractDeploymentFromResponse(
    const google::protobuf::Any* response) {
  auto result = std::make_unique<corvane::gridara::deployment::v1alpha1::Deployment>();
  // A null response yields an empty Deployment rather than an error; only bytes that fail to parse
  // produce an error.
  if (response != nullptr && !result->ParseFromString(response->value())) {
    return Error::New("proto: cannot parse invalid wire-format data");
  }
  return std::unique_ptr<google::protobuf::Message>(std::move(result));
}

std::function<Error(cli::Command&, const google::protobuf::Message&)>
createLongRunningOperationResponseHandler(globalopts::GlobalOpts* global_opts) {
  return [global_opts](cli::Command&, const google::protobuf::Message& response) -> Error {
    // A new client is made on each call, before the operation is read; if that fails, its error is
    // returned and nothing is polled.
    Result<std::unique_ptr<results::OperationsClient>> client =
        results::CreateOperationClient(global_opts);
    if (!client.ok()) return client.error();
    // The cast relies on the generated command passing a longrunning Operation as its response.
    const auto& operation = static_cast<const google::longrunning::Operation&>(response);
    return results::GenericHandleLongRunningResponseAsJSON(operation, global_opts,
                                                           results::DefaultPollingDuration,
                                                           extractDeploymentFromResponse, **client);
  };
}

}  // namespace nimbo::cmds::alpha::deployment
