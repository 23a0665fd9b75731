#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbo::emulator {

// The methods the emulator serves, by their short names ("CreateDeployment"), which are unique
// across its three services: every method of DeploymentService and DaemonService, and
// GetOperation of google.longrunning.Operations. In the services' order.
const std::vector<std::string>& ServedMethods();

// The short name of the served method that `name` gives, either short or as the full path that
// the request log prints ("/google.longrunning.Operations/GetOperation"); nullopt for any other.
std::optional<std::string> FindServedMethod(std::string_view name);

}  // namespace nimbo::emulator
