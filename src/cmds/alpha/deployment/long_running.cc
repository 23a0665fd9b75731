#include "cmds/alpha/deployment/long_running.h"

#include "cmds/alpha/deployment/deployment.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"
#include "google/longrunning/operations.pb.h"
#include "rpc/response_handlers.h"

namespace nimbo::cmds::alpha::deployment {

std::pair<std::unique_ptr<google::protobuf::Message>, Error> extractDeploymentFromResponse(
    const google::protobuf::Any* response) {
  auto result = std::make_unique<corvane::gridara::deployment::v1alpha1::Deployment>();
  if (response != nullptr && !result->ParseFromString(response->value())) {
    return {nullptr, Error::New("proto: cannot parse invalid wire-format data")};
  }
  return {std::move(result), Error()};
}

std::function<Error(cli::Command&, const google::protobuf::Message&)>
createLongRunningOperationResponseHandler(globalopts::GlobalOpts* globalOpts) {
  return [globalOpts](cli::Command&, const google::protobuf::Message& response) -> Error {
    auto [client, err] = rpc::CreateOperationClient(globalOpts);
    if (err) return err;
    const auto& operation = static_cast<const google::longrunning::Operation&>(response);
    return rpc::GenericHandleLongRunningResponseAsJSON(
        operation, globalOpts, rpc::DefaultPollingDuration, extractDeploymentFromResponse, *client);
  };
}

}  // namespace nimbo::cmds::alpha::deployment
