#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/result.h"
#include "emulator/deployment_store.h"
#include "emulator/operation_store.h"

namespace nimbo::emulator {

// What the emulator keeps across runs.
struct SavedState {
  DeploymentStore::Contents deployments;
  OperationStore::Contents operations;
};

// The state as the state file holds it: a JSON object with the format's version, the last
// deployment id and operation number given out, the deployments and the operations in the
// proto3 JSON mapping, and which deployment each operation not done works on.
std::string FormatState(const SavedState& state);

// The state from a file's text; an error says what is wrong with it.
Result<SavedState> ParseState(std::string_view text);

// The state in the file at `path`: nullopt when there is no file there; an error that names
// the path when it cannot be read or does not hold a state.
Result<std::optional<SavedState>> ReadStateFile(const std::string& path);

}  // namespace nimbo::emulator
