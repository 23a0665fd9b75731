/*
 * Decides whether the parent program is the graphical shell by comparing its file name with
 * explorer.exe, ignoring case.
 */
#include "cli/shell_start.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace nimbo::cli {

bool StartedFromGraphicalShell(const ParentProgramLookup& parent_program) {
  const std::optional<std::string> parent = parent_program();
  if (!parent) return false;
  // File names on Windows ignore case.
  static constexpr std::string_view kShell = "explorer.exe";
  // The four-range std::equal also requires equal lengths, so "explorer" and "explorer.exe.old"
  // fail; only the parent's characters are lowered, since kShell is already lower case.
  return std::equal(
      parent->begin(), parent->end(), kShell.begin(), kShell.end(),
      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace nimbo::cli
