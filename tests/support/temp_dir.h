#pragma once

#include <string>
#include <string_view>

namespace nimbo::testing {

// A fresh directory in the temporary directory ($TMPDIR or /tmp; on Windows %TMP%), removed with
// everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

  // Writes `content` to `relative` below the directory, creating parent directories, and
  // returns the file's full path.
  std::string Write(std::string_view relative, std::string_view content) const;

 private:
  std::string path_;
};

}  // namespace nimbo::testing
