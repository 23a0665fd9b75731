/*
 * Reads test files and lists folders. Paths go to and from UTF-8 through char8_t strings, so
 * narrow text is never read in the local code page.
 */
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/file_read.h"

namespace nimbo::testing {

// Reinterpreting the bytes as char8_t makes the path constructor decode them as UTF-8.
std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::string ReadFileOrFail(const std::string& path) {
  Result<std::string> content = ReadWholeFile(path);
  // An unreadable file and an empty one both give "", but only the first fails the test.
  if (!content.ok()) {
    ADD_FAILURE() << content.error().text();
    return "";
  }
  return *std::move(content);
}

std::vector<std::string> FileNamesIn(const std::string& dir) {
  std::vector<std::string> names;
  // The directory_iterator constructor throws filesystem_error when the folder cannot be opened.
  for (const auto& entry : std::filesystem::directory_iterator(Utf8Path(dir))) {
    names.push_back(Utf8Text(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string SourceDir() { return NIMBO_SOURCE_TREE; }

}  // namespace nimbo::testing
