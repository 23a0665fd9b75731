#include "docgen/output_registry.h"

#include <fmt/format.h>

#include <utility>

namespace nimbo::docgen {

void OutputRegistry::registerJsonOutput(const std::string& cmdPath,
                                        std::shared_ptr<const JsonOutput> output) {
  if (JsonOutputs.contains(cmdPath)) {
    initErrs.push_back(
        Error::Format("failed to register JsonOutput, cmdPath {} is not unique", cmdPath));
  }
  JsonOutputs[cmdPath] = std::move(output);
}

Error OutputRegistry::ValidateJsonOutputs() const {
  if (!initErrs.empty()) {
    return Error::Format("errors occured while registering JsonOutputs: {}",
                         fmt::join(initErrs, ", "));
  }
  for (const auto& [cmdPath, output] : JsonOutputs) {
    if (Error err = ValidateJsonOutput(output.get())) {
      return Error::Format("failed validation for commandPath {}: {}", cmdPath, err);
    }
  }
  return Error();
}

const JsonOutput* OutputRegistry::Lookup(const std::string& cmdPath) const {
  auto it = JsonOutputs.find(cmdPath);
  return it == JsonOutputs.end() ? nullptr : it->second.get();
}

}  // namespace nimbo::docgen
