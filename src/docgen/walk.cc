/*
 * Post-order walk that skips unavailable children with their whole subtrees and returns the first
 * error, visiting nothing after it.
 */
#include "docgen/walk.h"

namespace nimbo::docgen {

Error VisitDocumentedCommands(cli::Command& cmd,
                              const std::function<Error(cli::Command& cmd)>& visit) {
  for (cli::Command* child : cmd.Commands()) {
    if (!child->IsAvailableCommand()) continue;
    if (Error err = VisitDocumentedCommands(*child, visit)) return err;
  }
  return visit(cmd);
}

}  // namespace nimbo::docgen
