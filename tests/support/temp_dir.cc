/*
 * Creates a directory with a random name under the system temporary directory and removes it
 * recursively on destruction; Write puts files inside it and reports write failures as gtest
 * failures.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "support/files.h"

namespace nimbo::testing {

TempDir::TempDir() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::random_device random;
  // create_directory returns false with no error when the name already exists, so the loop draws
  // another of the 1000000 names; any filesystem error stops the loop, and so does the 100th
  // attempt.
  for (int attempt = 0; !error && attempt < 100; ++attempt) {
    const std::filesystem::path dir = base / ("nimbo-test-" + std::to_string(random() % 1000000));
    if (std::filesystem::create_directory(dir, error)) {
      path_ = Utf8Text(dir);
      return;
    }
  }
  ADD_FAILURE() << "cannot create a temporary directory in " << base << ": " << error.message();
}

TempDir::~TempDir() {
  // A failed constructor leaves path_ empty, so there is nothing to remove.
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(Utf8Path(path_), ec);
}

std::string TempDir::Write(std::string_view relative, std::string_view content) const {
  std::filesystem::path file = Utf8Path(path_) / Utf8Path(relative);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) ADD_FAILURE() << "cannot write " << file;
  return Utf8Text(file);
}

}  // namespace nimbo::testing
