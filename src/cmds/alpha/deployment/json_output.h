#pragma once

#include <memory>
#include <vector>

#include "docgen/json_output.h"
#include "external_protos/corvane/gridara/deployment/v1alpha1/deployment.pb.h"

namespace nimbo::cmds::alpha::deployment {

// The members of a Deployment as the JSON output of the deployment commands shows them.
const std::vector<docgen::FieldInfo>& DeploymentFieldInfo();

// The deployment that the documentation shows as the result of create, delete and list.
const corvane::gridara::deployment::v1alpha1::Deployment& DeploymentStructuredExample();

// The JSON output of create; delete prints the same and shares it.
std::shared_ptr<const docgen::JsonOutput> CreateDeploymentJsonOutput();
std::shared_ptr<const docgen::JsonOutput> DeleteDeploymentJsonOutput();

// The JSON output of one page of list.
std::shared_ptr<const docgen::JsonOutput> ListDeploymentJsonOutput();

}  // namespace nimbo::cmds::alpha::deployment
