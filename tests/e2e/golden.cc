/*
 * Compares an output with a golden file under the source directory. With UPDATE_GOLDEN=1 it writes
 * the file instead and reports success. An empty result means a match; anything else is a message
 * holding both texts.
 */
#include "e2e/golden.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/process.h"

namespace nimbo::testing {

std::string CompareWithSourceFile(const std::string& relative, const std::string& actual) {
  std::filesystem::path path = std::filesystem::path(SourceDir()) / relative;
  const char* update = std::getenv("UPDATE_GOLDEN");
  // Only the exact value "1" updates; any other value compares.
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line endings byte for byte on every system.
    std::ofstream(path, std::ios::binary) << actual;
    return "";
  }
  std::ifstream in(path, std::ios::binary);
  // A missing file is reported as a failure, not treated as empty.
  if (!in) return "missing golden file " + path.string() + " (run with UPDATE_GOLDEN=1)";
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() == actual) return "";
  return "differs from " + path.string() + "\n--- expected ---\n" + expected.str() +
         "\n--- actual ---\n" + actual;
}

// `name` is taken relative to tests/golden in the source tree.
std::string CompareGolden(const std::string& name, const std::string& actual) {
  return CompareWithSourceFile("tests/golden/" + name, actual);
}

}  // namespace nimbo::testing
