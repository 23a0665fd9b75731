/*
 * Loads the two stores' state, saves it and logs failed saves, and does none of this when no state
 * file path is set. Both Load and Change call Save while holding mu_.
 */
#include "emulator/state_keeper.h"

#include <fmt/format.h>

#include "emulator/durable_file.h"
#include "emulator/state_file.h"

namespace nimbo::emulator {

Error StateKeeper::Load() {
  if (path_.empty()) return {};
  std::lock_guard lock(mu_);
  Result<std::optional<SavedState>> read = ReadStateFile(path_);
  if (!read.ok()) return read.error();
  if (std::optional<SavedState>& state = *read) {
    Error wrong = deployments_.Import(std::move(state->deployments));
    // Operations are imported only when the deployments were.
    if (!wrong) wrong = operations_.Import(std::move(state->operations));
    if (wrong) {
      return Error::Format(
          "the state file {} does not hold a state of nimbo-emulator ({}); it "
          "is left as it is",
          path_, wrong);
    }
  }
  // The state is saved even when no file existed, so the file is created at start.
  if (Error error = Save()) return Error::Format("cannot write the state file: {}", error);
  return {};
}

Error StateKeeper::Save() {
  if (path_.empty()) return {};
  return ReplaceFileDurably(path_,
                            FormatState(SavedState{deployments_.Export(), operations_.Export()}));
}

void StateKeeper::SaveOrLog() {
  if (Error error = Save()) {
    log_.Write(fmt::format("nimbo-emulator: cannot write the state file: {}", error));
  }
}

}  // namespace nimbo::emulator
