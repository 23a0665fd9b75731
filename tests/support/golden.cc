/*
 * Compares test output with files in the source tree, or rewrites those files when UPDATE_GOLDEN
 * is exactly "1".
 */
#include "support/golden.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/files.h"

namespace nimbo::testing {

std::string CompareWithSourceFile(const std::string& relative, const std::string& actual) {
  std::filesystem::path path = std::filesystem::path(SourceDir()) / relative;
  const char* update = std::getenv("UPDATE_GOLDEN");
  // Any other value, such as "true", compares as usual.
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << actual;
    return "";
  }
  // Checked before reading, so a missing file gives a hint to create it rather than a failure from
  // ReadFileOrFail.
  if (!std::filesystem::exists(path)) {
    return "missing golden file " + path.string() + " (run with UPDATE_GOLDEN=1)";
  }
  const std::string expected = ReadFileOrFail(path.string());
  if (expected == actual) return "";
  return "differs from " + path.string() + "\n--- expected ---\n" + expected +
         "\n--- actual ---\n" + actual;
}

std::string CompareGolden(const std::string& name, const std::string& actual) {
  return CompareWithSourceFile("tests/golden/" + name, actual);
}

}  // namespace nimbo::testing
