// Runs a sample command tree on an argument list made of the input split at NUL bytes. The
// first byte picks the settings: printing of errors and usage, and the help layout.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/sectioned_help.h"
#include "support/sample_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t settings = data[0];
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  args.push_back(current);

  nimbo::testing::SampleTree tree;
  tree.root->SetSilenceErrors((settings & 1) != 0);
  tree.root->SetSilenceUsage((settings & 2) != 0);
  if ((settings & 4) != 0) tree.root->SetHelpFunc(nimbo::cli::HelpFunc());
  const nimbo::cli::Command::ExecuteResult result = tree.root->ExecuteC(args);
  if (result.command == nullptr) __builtin_trap();
  return 0;
}
