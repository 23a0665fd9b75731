/*
 * Collects JSON output descriptions by command path and defers duplicate-path errors to
 * ValidateJsonOutputs, which reports them before checking each stored description; genMarkdown
 * reads entries through Lookup.
 */
#include "docgen/output_registry.h"

#include <fmt/format.h>

#include <utility>

namespace nimbo::docgen {

void OutputRegistry::registerJsonOutput(const std::string& cmd_path,
                                        std::shared_ptr<const JsonOutput> output) {
  // A duplicate path does not stop registration: the error is kept and the later output replaces
  // the earlier one, so the map keeps one entry per path.
  if (JsonOutputs.contains(cmd_path)) {
    initErrs.push_back(
        Error::Format("failed to register JsonOutput, cmdPath {} is not unique", cmd_path));
  }
  JsonOutputs[cmd_path] = std::move(output);
}

Error OutputRegistry::ValidateJsonOutputs() const {
  if (!initErrs.empty()) {
    return Error::Format("errors occured while registering JsonOutputs: {}",
                         fmt::join(initErrs, ", "));
  }
  // std::map iterates in key order, so the failure reported is the first failing path in sorted
  // order.
  for (const auto& [cmd_path, output] : JsonOutputs) {
    if (Error err = ValidateJsonOutput(output.get())) {
      return Error::Format("failed validation for commandPath {}: {}", cmd_path, err);
    }
  }
  return Error();
}

const JsonOutput* OutputRegistry::Lookup(const std::string& cmd_path) const {
  auto it = JsonOutputs.find(cmd_path);
  return it == JsonOutputs.end() ? nullptr : it->second.get();
}

}  // namespace nimbo::docgen
