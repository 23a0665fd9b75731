#include "cli/shell_start.h"

#include <gtest/gtest.h>

namespace nimbo::cli {
namespace {

TEST(ShellStartTest, OnlyTheGraphicalShellAsParentCounts) {
  struct Case {
    std::optional<std::string> parent;
    bool caught;
  };
  const Case cases[] = {
      {"explorer.exe", true},    {"EXPLORER.EXE", true},  // file names ignore case
      {"Explorer.exe", true},    {"cmd.exe", false},
      {"powershell.exe", false}, {"WindowsTerminal.exe", false},
      {"iexplorer.exe", false},  {"explorer.exe.old", false},
      {"explorer", false},       {"", false},
      {std::nullopt, false},  // no parent, as for a process that Wine starts directly
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartedFromGraphicalShell([&c] { return c.parent; }), c.caught)
        << c.parent.value_or("(none)");
  }
}

}  // namespace
}  // namespace nimbo::cli
