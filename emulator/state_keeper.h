#pragma once

#include <mutex>
#include <string>

#include "base/error.h"
#include "emulator/deployment_store.h"
#include "emulator/line_writer.h"
#include "emulator/operation_store.h"

namespace nimbo::emulator {

// Keeps the two stores' state whole: each change of the state, which may touch both stores,
// happens alone, and with a state file (--state-file) the whole state is written to it after
// each change, before the change is answered, so the file always holds the state after the
// last whole change. Without a path the changes are only serialised.
class StateKeeper {
 public:
  StateKeeper(std::string path, DeploymentStore& deployments, OperationStore& operations,
              LineWriter& log)
      : path_(std::move(path)), deployments_(deployments), operations_(operations), log_(log) {}

  // Fills the stores from the state file, when there is one, and writes it back: a file that
  // cannot be read or does not hold a state is an error naming it and stays untouched, and so
  // is a state file that cannot be written.
  Error Load();

  // Makes the change and then writes the state, the two together as one against every other
  // change. A failed write is logged; the next change writes the state again.
  template <typename F>
  decltype(auto) Change(F&& change) {
    std::lock_guard lock(mu_);
    struct SaveAfter {
      StateKeeper& keeper;
      ~SaveAfter() { keeper.SaveOrLog(); }
    } save{*this};
    return change();
  }

 private:
  Error Save();
  void SaveOrLog();

  const std::string path_;
  DeploymentStore& deployments_;
  OperationStore& operations_;
  LineWriter& log_;
  std::mutex mu_;
};

}  // namespace nimbo::emulator
