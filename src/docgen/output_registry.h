#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "docgen/json_output.h"

namespace nimbo::docgen {

// The JSON output descriptions by command path ("nimbo alpha deployment list"), with the
// errors found while they were registered.
struct OutputRegistry {
  std::map<std::string, std::shared_ptr<const JsonOutput>> JsonOutputs;
  std::vector<Error> initErrs;

  // Stores the description under the path; a path registered before is recorded in initErrs
  // and its description replaced.
  void registerJsonOutput(const std::string& cmd_path, std::shared_ptr<const JsonOutput> output);

  // Fails on any registration error, else on the first description that does not validate.
  Error ValidateJsonOutputs() const;

  // The description registered under the path, or null.
  const JsonOutput* Lookup(const std::string& cmd_path) const;
};

}  // namespace nimbo::docgen
