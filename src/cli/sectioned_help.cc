#include "cli/sectioned_help.h"

#include <ostream>

#include "cli/help.h"

namespace nimbo::cli {
namespace {

// No indentation, the local flags split by the required mark, "Global flags:".
constexpr HelpLayout kSectionedHelpLayout{"", true, "Global flags"};

}  // namespace

HelpFunction HelpFunc() {
  return [](Command& cmd, const std::vector<std::string>& /*args*/) {
    cmd.OutOrStdout() << UsageText(cmd, kSectionedHelpLayout);
  };
}

}  // namespace nimbo::cli
