// docs/reference holds the pages that `nimbo doc` writes; this test fails when they fall behind
// the commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "e2e/process.h"
#include "support/temp_dir.h"

namespace nimbo::testing {
namespace {

namespace fs = std::filesystem;

// Every file of the directory by name, with its bytes.
std::map<std::string, std::string> readPages(const fs::path& dir) {
  // Keyed by file name alone, so pages in the two directories are matched by name. The map keeps
  // them sorted, so failures are listed in name order.
  std::map<std::string, std::string> pages;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    pages[entry.path().filename().string()] = content.str();
  }
  return pages;
}

TEST(ReferenceDocsTest, CommittedPagesAreWhatNimboDocWrites) {
  TempDir generated;
  ProcessResult r = RunNimbo({"doc", "--output-dir", generated.path()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  // The generated pages are compared with the copies committed in the source tree, not with
  // anything in the build tree.
  const fs::path committed = fs::path(SourceDir()) / "docs/reference";
  ASSERT_TRUE(fs::is_directory(committed)) << committed;
  const auto want = readPages(generated.path());
  const auto have = readPages(committed);
  // Each page the command writes must also be committed, with exactly the same bytes.
  for (const auto& [name, content] : want) {
    auto it = have.find(name);
    EXPECT_TRUE(it != have.end() && it->second == content)
        << "docs/reference/" << name << " is missing or stale";
  }
  // The reverse pass catches committed pages that no command writes any more.
  for (const auto& [name, content] : have) {
    EXPECT_EQ(want.count(name), 1u) << "docs/reference/" << name << " belongs to no command";
  }
  // The regeneration hint is added once, after all the per-page failures, instead of with each
  // one.
  if (HasFailure()) {
    ADD_FAILURE() << "Regenerate the reference with: cmake --build <build dir> --target "
                     "reference-docs";
  }
}

}  // namespace
}  // namespace nimbo::testing
